#pragma once
// A behaviour for layout objects: buttons and animation clips call it by message to play sounds,
// animations and particles, open and close forms, and raise named animation frame events.
//   "PlayUISound" <id>, "PlayAnimation" <state>, "PlayParticleSystem" <object path>,
//   "PlayAnimation222" <object path>, "OpenUIForm" <id>, "CloseUIForm" <object path>,
//   "AnimationFrameEvnet" <event name>
#include <string>

#include "engine/core/component.h"

namespace engine {
class Animator;
class GameObject;
class ParticleSystem;
}  // namespace engine
namespace framework {
class UIForm;
}

namespace Quellar {

class UIHelper : public engine::Component {
 public:
  void PlayUISound(int uiSoundId);
  /// Plays `name` on the animator of this object, from the start.
  void PlayAnimation(const std::string& name);
  void PlayParticleSystem(engine::ParticleSystem* particleSystem);
  /// Plays the state "11" on the given animator, from the start.
  void PlayAnimation222(engine::Animator* animator);
  void OpenUIForm(int formId);
  void CloseUIForm(framework::UIForm* uiForm);
  /// Fires AnimationFrameEvnetArgs with `eventName`, this behaviour as the sender.
  void AnimationFrameEvnet(const std::string& eventName);

  bool ReceiveMessage(const std::string& method, const std::string& argument) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::GameObject* Resolve(const std::string& path) const;
};

}  // namespace Quellar
