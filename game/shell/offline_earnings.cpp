#include "game/shell/offline_earnings.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"

namespace Quellar {

std::optional<int> OfflineEarnings::Amount(double minutesAway, float moneyPerMinute) {
  // A clock set back gives negative minutes, a damaged formula a negative or NaN rate: time away
  // never takes money, and a rate that is not a number grants nothing (not the int limit).
  if (!(minutesAway > MinimumMinutes)) return std::nullopt;
  if (!(moneyPerMinute > 0.0f)) return std::nullopt;
  float minutes = static_cast<float>(std::min(minutesAway, MaximumMinutes));
  float amount = minutes * moneyPerMinute;
  if (!(amount < 2147483647.0f)) return 2147483647;
  if (!(amount > -2147483648.0f)) return 0;
  return static_cast<int>(amount);
}

std::optional<double> OfflineEarnings::MinutesSince(const std::string& leftAt) {
  long long left = 0;
  if (!ParseDateTime(leftAt, left)) {
    engine::Log::Warning("The saved leaving time '{0}' can not be read; no offline earnings are granted.", leftAt);
    return std::nullopt;
  }
  return static_cast<double>(NowUnixSeconds() - left) / 60.0;
}

}  // namespace Quellar
