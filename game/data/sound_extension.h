#pragma once
// Music, sounds and UI sounds played by their table ids; mute and volume of the sound groups,
// written back to the saved settings.
#include <any>
#include <optional>
#include <string>

namespace framework {
class SoundComponent;
}
namespace engine {
class GameObject;
}

namespace Quellar {

class Entity;

class SoundExtension {
 public:
  static constexpr float FadeVolumeDuration = 1.0f;

  /// Stops the current music (fading out) and plays Music row `musicId`, looping, fading in.
  static std::optional<int> PlayMusic(framework::SoundComponent* soundComponent, int musicId, std::any userData = {});
  static void StopMusic(framework::SoundComponent* soundComponent);
  /// Plays Sound row `soundId`, attached to the entity's object when one is given.
  static std::optional<int> PlaySound(framework::SoundComponent* soundComponent, int soundId,
                                      engine::GameObject* bindingObject = nullptr, std::any userData = {});
  static std::optional<int> PlayUISound(framework::SoundComponent* soundComponent, int uiSoundId,
                                        std::any userData = {});
  static void Mute(framework::SoundComponent* soundComponent, const std::string& soundGroupName, bool mute);
  static void SetVolume(framework::SoundComponent* soundComponent, const std::string& soundGroupName, float volume);

  static std::optional<int> MusicSerialId() { return s_MusicSerialId; }
  /// The music of the world that went is not this world's to stop.
  static void ResetForNewWorld() { s_MusicSerialId.reset(); }

 private:
  static inline std::optional<int> s_MusicSerialId;
};

}  // namespace Quellar
