#pragma once
// Offline earnings: the minutes away (at most two hours) times the money per minute. Nothing for
// five minutes or less, nor for a rate that is not above zero: never a negative amount.
#include <optional>
#include <string>

namespace Quellar {

class OfflineEarnings {
 public:
  static constexpr double MinimumMinutes = 5.0;
  static constexpr double MaximumMinutes = 120.0;

  static std::optional<int> Amount(double minutesAway, float moneyPerMinute);
  /// Minutes since the saved leaving time ("yyyy-MM-dd HH:mm:ss"); nothing when it does not parse.
  static std::optional<double> MinutesSince(const std::string& leftAt);
};

}  // namespace Quellar
