#pragma once
// The main form: upgrades, the ready screen and the run display. Only the operations the ready
// procedure calls are here so far.
#include "game/ui/ugui_form.h"

namespace Quellar {

class MenuForm : public UGuiForm {
 public:
  /// Refreshes every display from the saved values.
  virtual void Flush() {}
  /// Shows the balance moving from `money` by `add`.
  virtual void UpdataMoney(int /*money*/, int /*add*/, bool /*animate*/) {}
  /// Offers upgrade 1..4 (Force, Drag, Oil, OffLine) for free by a reward video.
  virtual void ShowFreeUpgrade(int /*index*/) {}
  virtual void CleanFreeUp() {}
};

}  // namespace Quellar
