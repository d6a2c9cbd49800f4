#pragma once
// Exact decimal numbers for the formula language: a 96-bit unsigned coefficient, a sign and a
// power-of-ten scale 0..28 (value = coefficient / 10^scale). Results that need more digits than fit
// are rounded half to even; results beyond +-79228162514264337593543950335 throw OverflowException.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Quellar {

class Decimal {
 public:
  static constexpr int MaxScale = 28;

  constexpr Decimal() = default;
  explicit Decimal(int32_t value) : Decimal(static_cast<int64_t>(value)) {}
  explicit Decimal(int64_t value);

  /// Builds a value from its parts; throws ArgumentException for a scale above 28.
  static Decimal FromParts(uint32_t lo, uint32_t mid, uint32_t hi, bool negative, int scale);
  /// Through the double's decimal text rounded to 15 significant digits, trailing zeros dropped.
  /// Not-a-number, infinities and magnitudes beyond the range throw OverflowException.
  static Decimal FromDouble(double value);
  /// As FromDouble with 7 significant digits.
  static Decimal FromSingle(float value);
  /// Reads [spaces][sign]digits[,digits...][.digits][spaces] with "." as the decimal point.
  /// Digits beyond the precision are rounded half to even. Throws FormatException / OverflowException.
  static Decimal Parse(std::string_view text);
  static bool TryParse(std::string_view text, Decimal& result);

  static Decimal MaxValue();
  static Decimal MinValue();

  uint32_t Lo() const { return static_cast<uint32_t>(m_Low); }
  uint32_t Mid() const { return static_cast<uint32_t>(m_Low >> 32); }
  uint32_t Hi() const { return m_High; }
  int Scale() const { return m_Scale; }
  bool IsNegative() const { return m_Negative; }
  bool IsZero() const { return m_Low == 0 && m_High == 0; }

  /// The nearest double.
  double ToDouble() const;
  /// Rounded to the nearest integer, halves to even; OverflowException outside the target range.
  int32_t ToInt32() const;
  int16_t ToInt16() const;
  /// Digits with the value's own scale: 1.50 stays "1.50".
  std::string ToString() const;
  /// The same value with trailing fractional zeros removed (1.50 becomes 1.5).
  Decimal Normalize() const;
  Decimal Abs() const;

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  /// DivideByZeroException for a zero divisor.
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  /// Remainder with the sign of the dividend; DivideByZeroException for a zero divisor.
  friend Decimal operator%(const Decimal& a, const Decimal& b);
  Decimal operator-() const;

  /// -1, 0 or 1 by value (1.5 and 1.50 are equal).
  static int Compare(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    return Compare(a, b) <=> 0;
  }

 private:
  uint64_t m_Low = 0;   // bits 0..63 of the coefficient
  uint32_t m_High = 0;  // bits 64..95
  uint8_t m_Scale = 0;
  bool m_Negative = false;  // never set for zero

  friend struct DecimalAccess;
};

}  // namespace Quellar
