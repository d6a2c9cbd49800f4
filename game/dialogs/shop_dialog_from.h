#pragma once
// The shop (form id 108): 30 free diamonds every six hours, with a countdown while waiting.
#include <any>
#include <optional>
#include <string>

#include "game/ui/ugui_form.h"

namespace Quellar {

class ShopDialogFrom : public UGuiForm {
 public:
  static constexpr int FreeDiamonds = 30;
  static constexpr long long WaitSeconds = 6 * 60 * 60;

  /// Seconds since the saved claim time; nothing when it was never claimed or the text is damaged.
  static std::optional<long long> Elapsed(const std::string& savedTime, long long nowUnixSeconds);
  /// The gift is ready strictly more than six hours after the claim.
  static bool IsReady(long long elapsedSeconds) { return elapsedSeconds > WaitSeconds; }
  /// "hh:mm:ss" left until six hours after the claim, from 05:59:59 down to 00:00:00; a claim time in
  /// the future shows more than six hours.
  static std::string CountdownText(long long elapsedSeconds);

  /// The "Claim" button.
  void OnFreeButtonClick();

  void OnOpen(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;

 private:
  void SetClaimable(bool clickable);
};

}  // namespace Quellar
