/*
 * Does decimal arithmetic on a 96-bit integer coefficient and a power-of-ten scale. Operators
 * align or combine the coefficients in 128-bit integers, moving to the 256-bit U256 where a result
 * may be wider, and results that are too long pass through DecimalAccess::Finish, which drops
 * digits and rounds once. Text, double and float input meet in DecimalAccess::FromDigits, with the
 * floating types first printed as scientific text. Make builds the results of both paths and keeps
 * zero from carrying a minus sign. Integer digits are not dropped to make a value fit: that case
 * throws OverflowException.
 */
#include "game/formula/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/exceptions.h"

namespace Quellar {

// __int128 is a compiler extension; __extension__ keeps pedantic builds from warning about it.
__extension__ typedef unsigned __int128 U128;

namespace {

constexpr U128 kMax96 = (static_cast<U128>(1) << 96) - 1;
// 10^19 is the largest power of ten that fits 64 bits, which is why the scaling loops below move
// at most 19 digits per step.
constexpr uint64_t kPow10[20] = {1ull,
                                 10ull,
                                 100ull,
                                 1000ull,
                                 10000ull,
                                 100000ull,
                                 1000000ull,
                                 10000000ull,
                                 100000000ull,
                                 1000000000ull,
                                 10000000000ull,
                                 100000000000ull,
                                 1000000000000ull,
                                 10000000000000ull,
                                 100000000000000ull,
                                 1000000000000000ull,
                                 10000000000000000ull,
                                 100000000000000000ull,
                                 1000000000000000000ull,
                                 10000000000000000000ull};
constexpr double kPow10Double[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

[[noreturn]] void ThrowOverflow() {
  throw engine::OverflowException("Value was either too large or too small for a Decimal.");
}

[[noreturn]] void ThrowDivideByZero() { throw engine::DivideByZeroException("Attempted to divide by zero."); }

// 10^38 is the last power of ten below 2^128. A scale of 28 is built in two steps, 10^19 and then
// 10^9.
U128 Pow10Wide(int k) {  // k <= 38
  U128 p = 1;
  while (k > 0) {
    const int step = std::min(k, 19);
    p *= kPow10[step];
    k -= step;
  }
  return p;
}

// Unsigned 256-bit scratch number for aligned sums and full products.
struct U256 {
  // Least significant limb first: w[0] holds bits 0 to 63.
  uint64_t w[4] = {0, 0, 0, 0};
};

U256 FromU128(U128 v) {
  U256 r;
  r.w[0] = static_cast<uint64_t>(v);
  r.w[1] = static_cast<uint64_t>(v >> 64);
  return r;
}

U128 Low128(const U256& a) { return (static_cast<U128>(a.w[1]) << 64) | a.w[0]; }

bool Fits96(const U256& a) { return a.w[3] == 0 && a.w[2] == 0 && (a.w[1] >> 32) == 0; }

int CompareWide(const U256& a, const U256& b) {
  for (int i = 3; i >= 0; --i) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  }
  return 0;
}

// Limb times m plus carry can't exceed 128 bits, but a carry out of the top limb is lost. The
// widest use, a 96-bit coefficient times 10^28, needs about 190 bits and leaves room.
void MulSmall(U256& a, uint64_t m) {
  U128 carry = 0;
  for (auto& limb : a.w) {
    const U128 p = static_cast<U128>(limb) * m + carry;
    limb = static_cast<uint64_t>(p);
    carry = p >> 64;
  }
}

void MulPow10(U256& a, int k) {
  while (k > 0) {
    const int step = std::min(k, 19);
    MulSmall(a, kPow10[step]);
    k -= step;
  }
}

void AddTo(U256& a, const U256& b) {
  U128 carry = 0;
  for (int i = 0; i < 4; ++i) {
    const U128 s = static_cast<U128>(a.w[i]) + b.w[i] + carry;
    a.w[i] = static_cast<uint64_t>(s);
    carry = s >> 64;
  }
}

void SubFrom(U256& a, const U256& b) {  // requires a >= b
  uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    const uint64_t bi = b.w[i];
    const uint64_t d = a.w[i] - bi - borrow;
    // The second condition covers equal limbs with a borrow coming in: 0 - 0 - 1 wraps and has to
    // borrow from the next limb.
    borrow = (a.w[i] < bi || (a.w[i] == bi && borrow)) ? 1 : 0;
    a.w[i] = d;
  }
}

void AddOne(U256& a) {
  for (auto& limb : a.w) {
    if (++limb != 0) break;
  }
}

uint64_t DivSmall(U256& a, uint64_t d) {  // returns the remainder
  U128 rem = 0;
  for (int i = 3; i >= 0; --i) {
    // rem is below d, so the quotient of this step fits one limb and the cast loses nothing.
    const U128 cur = (rem << 64) | a.w[i];
    a.w[i] = static_cast<uint64_t>(cur / d);
    rem = cur % d;
  }
  return static_cast<uint64_t>(rem);
}

int BitLength(const U256& a) {
  for (int i = 3; i >= 0; --i) {
    if (a.w[i] != 0) return i * 64 + (64 - __builtin_clzll(a.w[i]));
  }
  return 0;
}

// Remainder of a 256-bit number by a divisor below 2^96.
U128 ModWide(const U256& a, U128 d) {
  U128 rem = 0;
  // Works in 32-bit pieces because a remainder below 2^96 shifted left by 32 still fits 128 bits;
  // whole 64-bit limbs would overflow.
  for (int i = 7; i >= 0; --i) {
    const uint64_t piece = (a.w[i / 2] >> ((i % 2) * 32)) & 0xFFFFFFFFull;
    rem = ((rem << 32) | piece) % d;
  }
  return rem;
}

std::string U128ToString(U128 v) {
  if (v == 0) return "0";
  char buf[48];
  int pos = 48;
  while (v != 0) {
    uint64_t chunk = static_cast<uint64_t>(v % kPow10[19]);
    v /= kPow10[19];
    // While higher chunks remain, all 19 digits are written, including leading zeros; the topmost
    // chunk stops at its first digit. For 10^19 this gives 19 zeros and then the 1.
    for (int i = 0; i < 19 && (chunk != 0 || v != 0); ++i) {
      buf[--pos] = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  return std::string(buf + pos, buf + 48);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

struct DecimalAccess {
  // The coefficient must already be at most kMax96, since the cast to 32 bits would silently cut
  // higher bits. The sign is dropped for zero, as the class invariant demands.
  static Decimal Make(U128 coefficient, int scale, bool negative) {
    Decimal d;
    d.m_Low = static_cast<uint64_t>(coefficient);
    d.m_High = static_cast<uint32_t>(coefficient >> 64);
    d.m_Scale = static_cast<uint8_t>(scale);
    d.m_Negative = negative && coefficient != 0;
    return d;
  }
  static U128 Coefficient(const Decimal& d) { return (static_cast<U128>(d.m_High) << 64) | d.m_Low; }

  // Rounds an exact result down to 96 bits and a scale of at most 28, halves to even.
  static Decimal Finish(U256 r, int scale, bool negative) {
    if (scale <= Decimal::MaxScale && Fits96(r)) return Make(Low128(r), scale, negative);
    int roundDigit = 0;
    bool sticky = false;
    bool removed = false;
    int need = scale - Decimal::MaxScale;
    // The estimate uses 3/10 digits per bit, slightly below log10(2), so it can't remove too many.
    // For 190 bits it takes 27 digits at once and leaves the last few to the single-digit loop.
    const int bits = BitLength(r);
    // Digits that must go in any case (the quotient still needs at least 96 bits), in bulk.
    if (bits > 97) need = std::max(need, (bits - 97) * 3 / 10);
    // More digits to remove than there are fractional digits means the integer part itself is too
    // long.
    if (need > scale) ThrowOverflow();
    while (need > 0) {
      const int k = std::min(need, 19);
      const uint64_t rem = DivSmall(r, kPow10[k]);
      // The previous roundDigit now lies below the new one, so it joins sticky together with the
      // lower digits of this chunk. A three-digit remainder of 250 gives roundDigit 2 and sets
      // sticky.
      sticky = sticky || roundDigit != 0 || (rem % kPow10[k - 1]) != 0;
      roundDigit = static_cast<int>(rem / kPow10[k - 1]);
      scale -= k;
      need -= k;
      removed = true;
    }
    while (scale > Decimal::MaxScale || !Fits96(r)) {
      if (scale == 0) ThrowOverflow();
      const uint64_t rem = DivSmall(r, 10);
      sticky = sticky || roundDigit != 0;
      roundDigit = static_cast<int>(rem);
      --scale;
      removed = true;
    }
    if (removed && (roundDigit > 5 || (roundDigit == 5 && (sticky || (r.w[0] & 1) != 0)))) {
      AddOne(r);
      if (!Fits96(r)) {  // carried to exactly 2^96: one digit more has to go
        if (scale == 0) ThrowOverflow();
        const uint64_t rem = DivSmall(r, 10);
        --scale;
        if (rem >= 5) AddOne(r);
      }
    }
    return Make(Low128(r), scale, negative);
  }

  // value = digits * 10^exponent, digits being '0'..'9' only.
  static Decimal FromDigits(bool negative, std::string_view digits, int64_t exponent) {
    size_t first = 0;
    while (first < digits.size() && digits[first] == '0') ++first;
    digits.remove_prefix(first);
    const int64_t n = static_cast<int64_t>(digits.size());
    // Zero keeps its written scale, so "0.00" has scale 2, limited to 28.
    if (n == 0) return Make(0, static_cast<int>(std::clamp<int64_t>(-exponent, 0, Decimal::MaxScale)), false);
    U128 c = 0;
    if (exponent >= 0) {
      // Rejecting 30 or more digits up front keeps the loops below within 128 bits; 29 digits may
      // still exceed kMax96 and are checked afterwards.
      if (n + exponent > 29) ThrowOverflow();
      for (const char ch : digits) c = c * 10 + static_cast<unsigned>(ch - '0');
      for (int64_t i = 0; i < exponent; ++i) c *= 10;
      if (c > kMax96) ThrowOverflow();
      return Make(c, 0, negative);
    }
    // Number of digits before the point. "123" with exponent -2 gives 1, so it reads 1.23; "5"
    // with exponent -3 gives -2, meaning two implied zeros after the point, as in 0.005.
    const int64_t intCount = n + exponent;
    int64_t pos = 0;
    for (; pos < n && pos < intCount; ++pos) {
      c = c * 10 + static_cast<unsigned>(digits[static_cast<size_t>(pos)] - '0');
      if (c > kMax96) ThrowOverflow();
    }
    const int64_t implicitZeros = intCount < 0 ? -intCount : 0;
    // With 29 zeros after the point the value is below 10^-29, less than half of the smallest
    // step, so it rounds to zero.
    if (implicitZeros >= Decimal::MaxScale + 1) return Make(0, Decimal::MaxScale, false);
    int scale = static_cast<int>(implicitZeros);
    int roundDigit = 0;
    bool sticky = false;
    for (; pos < n; ++pos) {
      const int d = digits[static_cast<size_t>(pos)] - '0';
      if (scale < Decimal::MaxScale) {
        const U128 c2 = c * 10 + static_cast<unsigned>(d);
        if (c2 <= kMax96) {
          c = c2;
          ++scale;
          continue;
        }
      }
      // The first digit that doesn't fit decides the rounding; later ones matter only for telling
      // an exact half from more than half.
      roundDigit = d;
      for (int64_t k = pos + 1; k < n && !sticky; ++k) sticky = digits[static_cast<size_t>(k)] != '0';
      break;
    }
    if (roundDigit > 5 || (roundDigit == 5 && (sticky || (c & 1) != 0))) {
      ++c;
      // Rounding up from kMax96 gives a 97-bit number, so one fractional digit is given up;
      // without one, the value is out of range.
      if (c > kMax96) {
        if (scale == 0) ThrowOverflow();
        const U128 digit = c % 10;
        c /= 10;
        --scale;
        if (digit >= 5) ++c;
      }
    }
    return Make(c, scale, negative);
  }

  // Reads the output of to_chars(scientific, precision): [-]d.ddd...e[+-]xx.
  static Decimal FromScientificText(const char* begin, const char* end) {
    bool negative = false;
    if (begin < end && *begin == '-') {
      negative = true;
      ++begin;
    }
    std::string digits;
    const char* p = begin;
    for (; p < end && *p != 'e'; ++p) {
      if (*p != '.') digits.push_back(*p);
    }
    int exponent = 0;
    if (p < end) {
      ++p;
      // from_chars does not accept a leading plus sign, so it is skipped by hand.
      std::from_chars(*p == '+' ? p + 1 : p, end, exponent);
    }
    const int fractionDigits = static_cast<int>(digits.size()) - 1;
    // The exponent is shifted because the point is gone: "1.50000000000000e-01" has 14 fractional
    // digits, so its digits are read with exponent -15, and Normalize shortens the result to 0.15.
    return FromDigits(negative, digits, static_cast<int64_t>(exponent) - fractionDigits).Normalize();
  }

  // Serves both addition and subtraction; negateB flips the sign of b. Equal signs add magnitudes,
  // while different signs subtract the smaller from the larger and take the larger one's sign.
  static Decimal AddSigned(const Decimal& a, const Decimal& b, bool negateB) {
    const bool an = a.m_Negative;
    const bool bn = b.m_Negative != negateB;
    const U128 ca = Coefficient(a);
    const U128 cb = Coefficient(b);
    const int s = std::max(a.m_Scale, b.m_Scale);
    if (a.m_Scale == b.m_Scale) {
      if (an == bn) {
        // Two 96-bit coefficients need at most 97 bits, so the sum can't wrap before it is tested.
        const U128 sum = ca + cb;
        if (sum <= kMax96) return Make(sum, s, an);
        return Finish(FromU128(sum), s, an);
      }
      return ca >= cb ? Make(ca - cb, s, an) : Make(cb - ca, s, bn);
    }
    U256 wa = FromU128(ca);
    U256 wb = FromU128(cb);
    // Both sides are brought to the larger scale: 1.5 + 0.25 becomes 150 + 25 at scale 2, which is
    // 1.75. The scaled values can exceed 128 bits, hence U256.
    MulPow10(wa, s - a.m_Scale);
    MulPow10(wb, s - b.m_Scale);
    if (an == bn) {
      AddTo(wa, wb);
      return Finish(wa, s, an);
    }
    if (CompareWide(wa, wb) >= 0) {
      SubFrom(wa, wb);
      return Finish(wa, s, an);
    }
    SubFrom(wb, wa);
    return Finish(wb, s, bn);
  }
};

Decimal::Decimal(int64_t value) {
  // Negates in unsigned arithmetic because the smallest int64_t has no positive counterpart.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  m_Low = magnitude;
  m_Negative = value < 0;
}

Decimal Decimal::FromParts(uint32_t lo, uint32_t mid, uint32_t hi, bool negative, int scale) {
  if (scale < 0 || scale > MaxScale) {
    throw engine::ArgumentException("Decimal's scale value must be between 0 and 28, inclusive.");
  }
  const U128 c = (static_cast<U128>(hi) << 64) | (static_cast<U128>(mid) << 32) | lo;
  return DecimalAccess::Make(c, scale, negative);
}

Decimal Decimal::FromDouble(double value) {
  if (!std::isfinite(value)) ThrowOverflow();
  if (value == 0) return Decimal();
  char buf[64];
  // One digit before the point and 14 after it make 15 significant digits, which hides binary
  // noise: 0.30000000000000004 becomes 0.3.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  return DecimalAccess::FromScientificText(buf, res.ptr);
}

Decimal Decimal::FromSingle(float value) {
  if (!std::isfinite(value)) ThrowOverflow();
  if (value == 0) return Decimal();
  char buf[48];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
  return DecimalAccess::FromScientificText(buf, res.ptr);
}

// Returns false for malformed text and leaves result unchanged, but a well-formed number beyond
// the range still throws OverflowException from FromDigits. Commas are skipped after the first
// integer digit without checking group sizes, so "1,23" reads as 123.
bool Decimal::TryParse(std::string_view text, Decimal& result) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  text = text.substr(b, e - b);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string digits;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      anyDigit = true;
    } else if (c == ',' && anyDigit) {
      continue;  // group separator
    } else {
      break;
    }
  }
  int64_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      digits.push_back(text[i]);
      ++fraction;
      anyDigit = true;
    }
  }
  // One digit on either side of the point is enough, so "5." and ".5" both pass; leftover
  // characters fail.
  if (!anyDigit || i != text.size()) return false;
  // "12.50" arrives as digits 1250 with exponent -2, which preserves its scale of 2.
  result = DecimalAccess::FromDigits(negative, digits, -fraction);
  return true;
}

Decimal Decimal::Parse(std::string_view text) {
  Decimal result;
  if (!TryParse(text, result)) {
    throw engine::FormatException("Input string '" + std::string(text) + "' was not in a correct format.");
  }
  return result;
}

Decimal Decimal::MaxValue() { return DecimalAccess::Make(kMax96, 0, false); }
Decimal Decimal::MinValue() { return DecimalAccess::Make(kMax96, 0, true); }

double Decimal::ToDouble() const {
  const U128 c = DecimalAccess::Coefficient(*this);
  if ((c >> 53) == 0 && m_Scale <= 22) {
    // Both operands are exact, so the one division rounds correctly.
    const double v = static_cast<double>(static_cast<uint64_t>(c)) / kPow10Double[m_Scale];
    return m_Negative ? -v : v;
  }
  // Larger values go through their decimal text, so from_chars rounds once from the exact value
  // instead of rounding both operands and then the quotient.
  const std::string text = ToString();
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

int32_t Decimal::ToInt32() const {
  const U128 c = DecimalAccess::Coefficient(*this);
  const U128 p = Pow10Wide(m_Scale);
  U128 q = c / p;
  const U128 r = c % p;
  // Compares twice the remainder with the power of ten to find halves: 2.5 gives q 2, r 5 and
  // stays 2, while 3.5 goes to 4.
  if (r * 2 > p || (r * 2 == p && (q & 1) != 0)) ++q;
  // The negative side reaches one further, to -2147483648.
  const U128 limit = m_Negative ? (static_cast<U128>(1) << 31) : (static_cast<U128>(1) << 31) - 1;
  if (q > limit) throw engine::OverflowException("Value was either too large or too small for an Int32.");
  const auto v = static_cast<int64_t>(q);
  return static_cast<int32_t>(m_Negative ? -v : v);
}

int16_t Decimal::ToInt16() const {
  int32_t v = 0;
  try {
    v = ToInt32();
  } catch (const engine::OverflowException&) {
    // Any value outside the int16_t range works here; it makes an Int32 overflow end in the Int16
    // message below.
    v = INT32_MAX;
  }
  if (v < INT16_MIN || v > INT16_MAX) {
    throw engine::OverflowException("Value was either too large or too small for an Int16.");
  }
  return static_cast<int16_t>(v);
}

std::string Decimal::ToString() const {
  std::string digits = U128ToString(DecimalAccess::Coefficient(*this));
  if (m_Scale > 0) {
    // Pads so that a digit stands before the point: coefficient 5 at scale 3 becomes "0005" and
    // then "0.005".
    if (digits.size() <= m_Scale) digits.insert(0, m_Scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - m_Scale, 1, '.');
  }
  if (m_Negative) digits.insert(0, 1, '-');
  return digits;
}

Decimal Decimal::Normalize() const {
  U128 c = DecimalAccess::Coefficient(*this);
  int scale = m_Scale;
  while (scale > 0 && c % 10 == 0) {
    c /= 10;
    --scale;
  }
  return DecimalAccess::Make(c, scale, m_Negative);
}

Decimal Decimal::Abs() const {
  Decimal d = *this;
  d.m_Negative = false;
  return d;
}

Decimal Decimal::operator-() const {
  Decimal d = *this;
  d.m_Negative = !IsZero() && !m_Negative;
  return d;
}

Decimal operator+(const Decimal& a, const Decimal& b) { return DecimalAccess::AddSigned(a, b, false); }
Decimal operator-(const Decimal& a, const Decimal& b) { return DecimalAccess::AddSigned(a, b, true); }

// Coefficients multiply and scales add, so the product is exact until Finish trims it.
// Coefficients below 2^64 take the short path in 128 bits.
Decimal operator*(const Decimal& a, const Decimal& b) {
  const U128 ca = DecimalAccess::Coefficient(a);
  const U128 cb = DecimalAccess::Coefficient(b);
  const int scale = a.m_Scale + b.m_Scale;
  const bool negative = a.m_Negative != b.m_Negative;
  if ((ca >> 64) == 0 && (cb >> 64) == 0) {
    const U128 p = static_cast<U128>(static_cast<uint64_t>(ca)) * static_cast<uint64_t>(cb);
    if (p <= kMax96 && scale <= Decimal::MaxScale) return DecimalAccess::Make(p, scale, negative);
    return DecimalAccess::Finish(FromU128(p), scale, negative);
  }
  U256 r = FromU128(ca);
  MulSmall(r, static_cast<uint64_t>(cb));
  // Second partial product, ca times the top 32 bits of cb. It is moved up one limb before being
  // added, from the top down so that no limb is overwritten before it is read.
  U256 high = FromU128(ca);
  MulSmall(high, static_cast<uint64_t>(cb >> 64));
  high.w[3] = high.w[2];
  high.w[2] = high.w[1];
  high.w[1] = high.w[0];
  high.w[0] = 0;
  AddTo(r, high);
  return DecimalAccess::Finish(r, scale, negative);
}

// Long division on the coefficients: the integer quotient first, then one decimal digit per step
// from the remainder. 1 / 8 stops at 0.125, while 1 / 3 runs to scale 28.
Decimal operator/(const Decimal& a, const Decimal& b) {
  const U128 divisor = DecimalAccess::Coefficient(b);
  if (divisor == 0) ThrowDivideByZero();
  const U128 dividend = DecimalAccess::Coefficient(a);
  const bool negative = a.m_Negative != b.m_Negative;
  int scale = a.m_Scale - b.m_Scale;
  if (dividend == 0) return DecimalAccess::Make(0, std::max(scale, 0), false);
  U128 q = dividend / divisor;
  U128 r = dividend % divisor;
  // A divisor with more decimals than the dividend makes the scale negative, and these digits
  // belong to the integer part. For 5 / 0.25 the quotient 5 / 25 starts at 0 with scale -2 and
  // grows to 2, then 20. They can't be dropped, so excess size is an overflow.
  while (scale < 0) {
    const U128 r10 = r * 10;
    q = q * 10 + r10 / divisor;
    r = r10 % divisor;
    ++scale;
    if (q > kMax96) ThrowOverflow();
  }
  // As many digits as the coefficient and the scale allow, stopping once the division is exact.
  while (r != 0 && scale < Decimal::MaxScale) {
    const U128 r10 = r * 10;
    const U128 q2 = q * 10 + r10 / divisor;
    if (q2 > kMax96) break;
    q = q2;
    r = r10 % divisor;
    ++scale;
  }
  if (r != 0) {
    // Compares the remainder with half the divisor to round the last digit, halves to even.
    const U128 twice = r * 2;
    if (twice > divisor || (twice == divisor && (q & 1) != 0)) {
      ++q;
      if (q > kMax96) {
        if (scale == 0) ThrowOverflow();
        const U128 digit = q % 10;
        q /= 10;
        --scale;
        if (digit >= 5) ++q;
      }
    }
  }
  return DecimalAccess::Make(q, scale, negative);
}

// Aligns both numbers to the larger scale and takes the integer remainder: 5.5 % 2 becomes 55 % 20
// = 15 at scale 1, which is 1.5.
Decimal operator%(const Decimal& a, const Decimal& b) {
  const U128 cb = DecimalAccess::Coefficient(b);
  if (cb == 0) ThrowDivideByZero();
  const U128 ca = DecimalAccess::Coefficient(a);
  const int scale = std::max(a.m_Scale, b.m_Scale);
  U128 r = 0;
  if (a.m_Scale >= b.m_Scale) {
    U256 wb = FromU128(cb);
    MulPow10(wb, a.m_Scale - b.m_Scale);
    // A scaled divisor wider than 96 bits must exceed ca; testing that first also keeps Low128
    // from cutting it.
    if (!Fits96(wb) || Low128(wb) > ca) {
      r = ca;  // |a| < |b|: the remainder is a itself
    } else {
      r = ca % Low128(wb);
    }
  } else {
    U256 wa = FromU128(ca);
    MulPow10(wa, b.m_Scale - a.m_Scale);
    // The scaled dividend may need up to 190 bits, so the remainder is built piecewise; the result
    // is below cb and fits again.
    r = ModWide(wa, cb);
  }
  return DecimalAccess::Make(r, scale, a.m_Negative);
}

int Decimal::Compare(const Decimal& a, const Decimal& b) {
  // Zero gets sign 0, so numbers of different sign are ordered without any scaling.
  const int signA = a.IsZero() ? 0 : (a.m_Negative ? -1 : 1);
  const int signB = b.IsZero() ? 0 : (b.m_Negative ? -1 : 1);
  if (signA != signB) return signA < signB ? -1 : 1;
  if (signA == 0) return 0;
  int magnitude = 0;
  const U128 ca = DecimalAccess::Coefficient(a);
  const U128 cb = DecimalAccess::Coefficient(b);
  if (a.m_Scale == b.m_Scale) {
    magnitude = ca == cb ? 0 : (ca < cb ? -1 : 1);
  } else {
    const int s = std::max(a.m_Scale, b.m_Scale);
    U256 wa = FromU128(ca);
    U256 wb = FromU128(cb);
    MulPow10(wa, s - a.m_Scale);
    MulPow10(wb, s - b.m_Scale);
    magnitude = CompareWide(wa, wb);
  }
  // Among negatives the larger magnitude is the smaller value, so the result is flipped.
  return signA < 0 ? -magnitude : magnitude;
}

}  // namespace Quellar
