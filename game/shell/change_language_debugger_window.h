#pragma once
// The "GameDebug" developer window of the debug console: clear the save, add money and
// diamonds, own every car.
#include "framework/debugger/debugger_window.h"

namespace Quellar {

class ChangeLanguageDebuggerWindow : public framework::IDebuggerWindow {
 public:
  void OnDraw() override;

  // The four buttons' actions.
  static void ClearData();
  static void AddMoney();
  static void AddDiamond();
  static void UnlockCar();

 private:
  float m_ScrollPosition = 0.0f;
};

}  // namespace Quellar
