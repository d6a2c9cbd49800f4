#pragma once
// The settings dialog (form id 107): one toggle mutes every sound, one shows or hides the ghost of the
// best run (from the next run on), a share button pays 100 diamonds for the first completed share.
#include <any>
#include <memory>
#include <string>

#include "game/ui/ugui_form.h"

namespace Quellar {

class SettingForm : public UGuiForm {
 public:
  static constexpr int FirstShareDiamonds = 100;

  /// The sound toggle; `isOn` true means muted.
  void OnMusicMuteChanged(bool isOn);
  /// The ghost toggle; `isOn` true shows the best run's ghost in the runs that follow.
  void OnGhostChanged(bool isOn);
  /// The share button.
  void OnShare();

  void OnOpen(const std::any& userData) override;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;
  void OnDestroy() override;

 private:
  /// The share completed: the first one pays (even when the form has closed meanwhile).
  static void OnShareComplete(engine::WeakHandle<SettingForm> form);

};

}  // namespace Quellar
