/*
 * Stores a moment as a single count of ticks, ten million to the second, starting at 0001-01-01
 * 00:00:00. The constructor and TryParse check the calendar fields and turn them into ticks
 * through DaysFromCivil; the accessors and ToString go back through CivilFromDays and remainders.
 * Fractions of a second enter by way of parsing and show up again only in ToString.
 */
#include "game/formula/formula_date_time.h"

#include <cstdio>

#include "engine/core/exceptions.h"

namespace Quellar {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; IsValid tests it before calling here.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 0001-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int y, int m, int d) {
  const int64_t yy = y - 1;
  // Counts the full years before y and their leap days. For 2001-01-01 that is 2000 * 365 + 500 -
  // 20 + 5 = 730485.
  int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400;
  for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
  return days + d - 1;
}

// The inverse of DaysFromCivil for day counts from zero up.
void CivilFromDays(int64_t days, int& y, int& m, int& d) {
  // 400-year cycles of 146097 days, then centuries, 4-year cycles and years.
  int64_t n = days;
  const int64_t y400 = n / 146097;
  n %= 146097;
  int64_t y100 = n / 36524;
  // The last day of a 400-year cycle divides to 4 because the final century is a day longer. Day
  // 146096 would otherwise land in year 401 instead of on 0400-12-31.
  if (y100 == 4) y100 = 3;
  n -= y100 * 36524;
  const int64_t y4 = n / 1461;
  n %= 1461;
  int64_t y1 = n / 365;
  // The same correction for the 366th day of a leap year, where 1460 / 365 gives 4.
  if (y1 == 4) y1 = 3;
  n -= y1 * 365;
  y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  m = 1;
  while (n >= DaysInMonth(y, m)) {
    n -= DaysInMonth(y, m);
    ++m;
  }
  d = static_cast<int>(n) + 1;
}

bool IsValid(int year, int month, int day, int hour, int minute, int second) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
         second >= 0 && second <= 59;
}

// Reads minDigits..maxDigits decimal digits.
bool ReadNumber(std::string_view s, size_t& i, int minDigits, int maxDigits, int& value) {
  // Stops at maxDigits and leaves further digits to the caller: in "2024-123" the month reads as
  // 12 and the 3 then fails the separator test. The position moves forward even when false is
  // returned.
  value = 0;
  int digits = 0;
  while (i < s.size() && digits < maxDigits && s[i] >= '0' && s[i] <= '9') {
    value = value * 10 + (s[i] - '0');
    ++i;
    ++digits;
  }
  return digits >= minDigits;
}

}  // namespace

FormulaDateTime::FormulaDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (!IsValid(year, month, day, hour, minute, second)) {
    throw engine::ArgumentException("Year, Month, Day, Hour, Minute or Second parameter describes an "
                                    "un-representable DateTime.");
  }
  // The hour is widened before multiplying, and the tick constants are 64-bit, so the products are
  // not computed in int.
  m_Ticks = DaysFromCivil(year, month, day) * kTicksPerDay +
            (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
}

// Accepts a year of four digits, then month and day of one or two, optionally followed by a time
// whose seconds and fraction may be left out. "2024-3-5" and "2024-03-05T7:05" both parse; an hour
// without minutes does not.
std::optional<FormulaDateTime> FormulaDateTime::TryParse(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  const std::string_view s = text.substr(b, e - b);
  size_t i = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int64_t fraction = 0;
  if (!ReadNumber(s, i, 4, 4, year) || i >= s.size() || (s[i] != '-' && s[i] != '/')) return std::nullopt;
  // Remembered so that the second separator must match the first: "2024-03/05" is refused.
  const char separator = s[i++];
  if (!ReadNumber(s, i, 1, 2, month) || i >= s.size() || s[i] != separator) return std::nullopt;
  ++i;
  if (!ReadNumber(s, i, 1, 2, day)) return std::nullopt;
  if (i < s.size()) {
    if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
    ++i;
    if (!ReadNumber(s, i, 1, 2, hour) || i >= s.size() || s[i] != ':') return std::nullopt;
    ++i;
    if (!ReadNumber(s, i, 2, 2, minute)) return std::nullopt;
    if (i < s.size()) {
      if (s[i] != ':') return std::nullopt;
      ++i;
      if (!ReadNumber(s, i, 2, 2, second)) return std::nullopt;
      if (i < s.size()) {
        if (s[i] != '.') return std::nullopt;
        ++i;
        int digits = 0;
        // At most seven digits are read, the resolution of a tick; an eighth stays unread and
        // fails the end-of-text test below.
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 7) {
          fraction = fraction * 10 + (s[i] - '0');
          ++i;
          ++digits;
        }
        if (digits == 0) return std::nullopt;
        // Scales a short fraction up to ticks: ".25" is read as 25 and becomes 2500000.
        for (; digits < 7; ++digits) fraction *= 10;
      }
    }
  }
  // Checked before construction, because the constructor throws for a date such as 2023-02-29
  // where this method must return nullopt.
  if (i != s.size() || !IsValid(year, month, day, hour, minute, second)) return std::nullopt;
  FormulaDateTime result(year, month, day, hour, minute, second);
  result.m_Ticks += fraction;
  return result;
}

FormulaDateTime FormulaDateTime::Parse(std::string_view text) {
  if (auto result = TryParse(text)) return *result;
  throw engine::FormatException("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
}

// Division drops the time of day, leaving whole days. The calendar fields are worked out afresh on
// each call.
int FormulaDateTime::Year() const {
  int y, m, d;
  CivilFromDays(m_Ticks / kTicksPerDay, y, m, d);
  return y;
}

int FormulaDateTime::Month() const {
  int y, m, d;
  CivilFromDays(m_Ticks / kTicksPerDay, y, m, d);
  return m;
}

int FormulaDateTime::Day() const {
  int y, m, d;
  CivilFromDays(m_Ticks / kTicksPerDay, y, m, d);
  return d;
}

int FormulaDateTime::Hour() const { return static_cast<int>((m_Ticks % kTicksPerDay) / (3600 * kTicksPerSecond)); }
int FormulaDateTime::Minute() const { return static_cast<int>((m_Ticks / (60 * kTicksPerSecond)) % 60); }
int FormulaDateTime::Second() const { return static_cast<int>((m_Ticks / kTicksPerSecond) % 60); }

std::string FormulaDateTime::ToString() const {
  int y, m, d;
  CivilFromDays(m_Ticks / kTicksPerDay, y, m, d);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, Hour(), Minute(), Second());
  std::string out = buf;
  // Written with seven digits and then stripped of trailing zeros: 2500000 ticks give ".25".
  // Skipping zero ensures that the stripping loop stops at a non-zero digit. TryParse reads the
  // resulting text back to the same ticks.
  int64_t fraction = m_Ticks % kTicksPerSecond;
  if (fraction != 0) {
    std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(fraction));
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return out;
}

}  // namespace Quellar
