#pragma once
// Tells the player, once per launch and in their language, when their saved progress had to be
// restored from its backup copy, was partly lost, or can not be saved (a read-only folder, a full
// disk). The store only logs such things; this puts them on screen. It waits until the dictionary is
// loaded, then shows the texts on its own canvas, above the forms, for a few seconds.
#include <string>

#include "engine/core/component.h"

namespace Quellar {

class SaveNotice : public engine::Component {
 public:
  /// Dictionary keys of the three messages.
  static constexpr const char* kRestoredKey = "SaveNotice.Restored";
  static constexpr const char* kResetKey = "SaveNotice.Reset";
  static constexpr const char* kFailedKey = "SaveNotice.Failed";
  static constexpr float kShowSeconds = 8.0f;

  void Start() override;
  void Update() override;

  /// The text on screen now ("" when hidden).
  const std::string& Shown() const { return m_Shown; }

 private:
  void Show(const std::string& text);
  void Hide();
  std::string m_Shown;
  double m_HideAt = 0.0;
};

}  // namespace Quellar
