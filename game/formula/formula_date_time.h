#pragma once
// A local date and time of the formula language (DateTime literals "#2018-01-01#" and dates read
// from strings), with a resolution of 100 ns.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quellar {

class FormulaDateTime {
 public:
  constexpr FormulaDateTime() = default;
  /// Throws ArgumentException for a date or time outside the calendar.
  FormulaDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  /// Accepts "yyyy-MM-dd" or "yyyy/MM/dd", optionally followed by " " or "T" and "HH:mm", "HH:mm:ss"
  /// or "HH:mm:ss.fffffff"; surrounding spaces are ignored. Year 1..9999.
  static std::optional<FormulaDateTime> TryParse(std::string_view text);
  /// As TryParse; throws FormatException when the text is not a date.
  static FormulaDateTime Parse(std::string_view text);

  /// 100-ns intervals since 0001-01-01 00:00:00.
  int64_t Ticks() const { return m_Ticks; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;

  /// "yyyy-MM-dd HH:mm:ss", with ".fffffff" (trailing zeros dropped) only when there is a fraction.
  std::string ToString() const;

  friend bool operator==(const FormulaDateTime&, const FormulaDateTime&) = default;
  friend std::strong_ordering operator<=>(const FormulaDateTime&, const FormulaDateTime&) = default;

 private:
  int64_t m_Ticks = 0;
};

}  // namespace Quellar
