/*
 * Converts between epoch seconds, local time and text, taking the current DateClock anew on each
 * call.
 */
#include "game/shell/date_time.h"

#include <cstdio>

#include "engine/core/date_clock.h"

namespace Quellar {

long long NowUnixSeconds() { return engine::DateClock::Current().NowUnixSeconds(); }

std::string FormatDateTime(long long unixSeconds) {
  return engine::DateClock::Current().ToLocal(unixSeconds).ToString();
}

std::string NowDateTimeText() { return FormatDateTime(NowUnixSeconds()); }

// Either step can fail, the parse or the conversion to an instant; unixSeconds is written only
// after both succeed, so on false it keeps its old value.
bool ParseDateTime(const std::string& text, long long& unixSeconds) {
  auto local = engine::LocalDateTime::Parse(text);
  if (!local) return false;
  auto t = engine::DateClock::Current().FromLocal(*local);
  if (!t) return false;
  unixSeconds = *t;
  return true;
}

int LocalHourNow() { return engine::DateClock::Current().LocalNow().hour; }

std::string TodayShortDate() {
  engine::LocalDateTime today = engine::DateClock::Current().LocalNow();
  // Only the year is padded: 5 March 2024 gives "2024/3/5".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%d/%d", today.year, today.month, today.day);
  return buf;
}

}  // namespace Quellar
