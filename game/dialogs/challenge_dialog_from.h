#pragma once
// The three daily tasks (form id 109): description, rewards, progress, and a claim once a task is done.
#include <any>
#include <string>

#include "game/ui/ugui_form.h"

namespace Quellar {

class ChallengeDialogFrom : public UGuiForm {
 public:
  static constexpr int SlotCount = 3;

  /// How one slot shows: progress capped at the target, the bar's fill, the claim button.
  struct SlotView {
    int progress = 0;
    float fill = 0.0f;
    bool claimable = false;
    bool claimed = false;
  };
  static SlotView ViewOf(int counter, int count, bool claimed);

  /// Claim button of slot 1..3.
  void OnReceiveButtonClick(int index);

  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;

 private:
  void ShowSlot(int slot);
  void SetReceive(int slot, bool clickable, bool claimed);
};

}  // namespace Quellar
