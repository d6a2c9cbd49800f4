#pragma once
// The reward dialog (form id 101): pays a run's money (mode 1) or the offline earnings (mode 2), once,
// or two or three times that after a reward video.
#include <any>
#include <memory>
#include <optional>
#include <string>

#include "game/dialogs/get_money_dialog_params.h"
#include "game/ui/ugui_form.h"

namespace Quellar {

class GetMoneyDialogFrom : public UGuiForm {
 public:
  /// Openings with a reward video available since the player last pressed the video button.
  static inline int doubleTimes = 0;
  /// A new world counts from 0.
  static void ResetForNewWorld() { doubleTimes = 0; }

  /// Money the video pays: 3 or 2 times the amount.
  static int VideoAmount(int money, bool isTriple) { return money * (isTriple ? 3 : 2); }

  bool IsTriple() const { return isTriple; }
  const GetMoneyDialogParams& Params() const { return getMoneyDialogParams; }

  /// The collect button.
  void OnSuerButtonClick();
  /// The video button.
  void OnDoubleButtonClick();

  void OnOpen(const std::any& userData) override;
  /// Closed with the game (isShutdown) before anything was paid: the plain amount is paid then.
  void OnClose(bool isShutdown, const std::any& userData) override;
  void OnDestroy() override;
  /// This opening's reward has not been paid yet.
  bool Unpaid() const { return m_Unpaid; }
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;

 private:
  /// Opens the guide step that presses the video button, the first time a run reward offers a video.
  void OfferDoubleGuide();
  /// Closes that step when it is still up (the player pressed a button himself, or the dialog closes).
  void CloseDoubleGuide();
  void DoubleGrant();
  void Grant(int amount);
  /// The game is going away over an unpaid reward: the plain amount goes into the saved money.
  void PayBeforeExit();
  /// Closing A (0.25 s) or B (1 s): the run may end, the ready screen may go on, the form closes.
  void Closing(float closeAfter);
  engine::Routine CloseAfter(float seconds);
  int BonusSource() const;

  bool isTriple = false;
  GetMoneyDialogParams getMoneyDialogParams;
  bool m_VideoPending = false;  // a video reward pays once per request
  bool m_Unpaid = false;
  std::optional<int> m_GuideSerialId;  // the double-reward guide step this opening put up
};

}  // namespace Quellar
