/*
 * Converts between Unix seconds and broken-down local date-times, and holds the one process-wide
 * clock that callers reach through DateClock::Current. The system clock leaves zone rules to the C
 * library, while the pinned clock does its own calendar arithmetic with a fixed offset, so its
 * results do not depend on the machine. Both refuse out-of-range fields through the same InRange
 * check before converting a local time to an instant.
 */
#include "engine/core/date_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {

std::shared_ptr<const DateClock>& Installed() {
  static std::shared_ptr<const DateClock> clock;
  return clock;
}

// The month must already be 1 to 12, since it indexes the table; InRange tests it first and relies
// on && stopping there. February has 29 days in 2000 but 28 in 1900.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool InRange(const LocalDateTime& t) {
  return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
         t.second >= 0 && t.second <= 60;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian), without the C library's time zone.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counts years from March, so that a leap day falls at the end of its year. For 1970-01-01, y
  // becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

LocalDateTime CivilFromSeconds(int64_t s) {
  // Rounds down for negative input too, which keeps rest within 0 to 86399. For s = -1, days is -1
  // and rest 86399, so the time is 23:59:59 on 1969-12-31.
  int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  int64_t rest = s - days * 86400;
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp is the month counted from March as 0, so 10 and 11 are January and February, which belong
  // to the next calendar year; the year line below adds that 1 back.
  const int64_t mp = (5 * doy + 2) / 153;
  LocalDateTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

}  // namespace

std::optional<LocalDateTime> LocalDateTime::Parse(const std::string& text) {
  LocalDateTime t;
  char tail;
  // The trailing %c catches leftover text: a seventh conversion makes the count 7, and the text is
  // refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                  &t.second, &tail) != 6)
    return std::nullopt;
  if (!InRange(t)) return std::nullopt;
  return t;
}

std::string LocalDateTime::ToString() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

// The reference stays valid only while the installed clock is kept alive; SetCurrent drops the
// hold on the previous one.
const DateClock& DateClock::Current() {
  static const SystemDateClock system;
  const auto& installed = Installed();
  return installed ? *installed : system;
}

void DateClock::SetCurrent(std::shared_ptr<const DateClock> clock) { Installed() = std::move(clock); }

int64_t SystemDateClock::NowUnixSeconds() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

LocalDateTime SystemDateClock::ToLocal(int64_t unixSeconds) const {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<int64_t> SystemDateClock::FromLocal(const LocalDateTime& local) const {
  if (!InRange(local)) return std::nullopt;
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  // A negative value makes mktime decide itself whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(t);
}

PinnedDateClock::PinnedDateClock(const LocalDateTime& local, int utcOffsetMinutes)
    : m_OffsetSeconds(utcOffsetMinutes * 60) {
  SetLocal(local);
}

LocalDateTime PinnedDateClock::ToLocal(int64_t unixSeconds) const {
  return CivilFromSeconds(unixSeconds + m_OffsetSeconds);
}

std::optional<int64_t> PinnedDateClock::FromLocal(const LocalDateTime& local) const {
  if (!InRange(local)) return std::nullopt;
  int64_t days = DaysFromCivil(local.year, local.month, local.day);
  return days * 86400 + local.hour * 3600 + local.minute * 60 + local.second - m_OffsetSeconds;
}

void PinnedDateClock::SetLocal(const LocalDateTime& local) {
  // An out-of-range date-time leaves the clock where it was. The constructor also comes through
  // here, after m_OffsetSeconds is set, because FromLocal subtracts it.
  if (auto t = FromLocal(local)) m_Now = *t;
}

}  // namespace engine
