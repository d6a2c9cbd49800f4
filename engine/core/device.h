#pragma once
// What the game can ask of the device: its model string and the engine's quality levels.
#include <string>
#include <vector>

namespace engine {

class Device {
 public:
  /// The device model identifier (on a PC: the machine's product name, or "PC").
  static std::string Model();
  static void SetModelForTests(const std::string& model);
  /// The model every desktop answers to when its own product name is not known ("PC").
  static constexpr const char* kDesktopModel = "PC";
  /// True on a desktop computer, false on a phone.
  static constexpr bool IsDesktop() {
#ifdef __ANDROID__
    return false;
#else
    return true;
#endif
  }
};

class QualitySettings {
 public:
  static const std::vector<std::string>& Names();  // Fastest .. Fantastic
  static int GetQualityLevel();
  /// Clamped into range. Renderers read the level when they draw.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
};

}  // namespace engine
