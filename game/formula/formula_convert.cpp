/*
 * Converts formula values from one kind to another and puts them in order. Each public conversion
 * switches on the kind of the source value: numbers and Booleans convert directly, texts go
 * through the parsers here or those of Decimal and FormulaDateTime, and unsupported kinds throw.
 * CompareValues builds on ChangeType, bringing the right operand to the left one's kind before
 * comparing. The 16-bit and 32-bit integer conversions share one path, told apart by a bits
 * argument.
 */
#include "game/formula/formula_convert.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/exceptions.h"
#include "game/formula/formula_text.h"

namespace Quellar::FormulaConvert {

namespace {

[[noreturn]] void ThrowInvalidCast(FormulaKind from, const char* to) {
  throw engine::InvalidCastException(std::string("Invalid cast from '") + FormulaValue::KindName(from) +
                                     "' to '" + to + "'.");
}

// In these helpers bits is either 16 or 32; a value other than 16 is treated as 32.
[[noreturn]] void ThrowIntOverflow(int bits) {
  throw engine::OverflowException(bits == 16 ? "Value was either too large or too small for an Int16."
                                             : "Value was either too large or too small for an Int32.");
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The result is a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Folds only the ASCII letters, which is enough for the fixed words it is compared with.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

[[noreturn]] void ThrowNotANumber(std::string_view text) {
  throw engine::FormatException("Input string '" + std::string(text) + "' was not in a correct format.");
}

// [spaces][sign]digits[,digits][.digits][(e|E)[sign]digits][spaces], or NaN / Infinity.
double ParseDouble(std::string_view original) {
  const std::string_view s = Trim(original);
  if (EqualsIgnoreCase(s, "NaN")) return std::numeric_limits<double>::quiet_NaN();
  if (EqualsIgnoreCase(s, "Infinity") || EqualsIgnoreCase(s, "+Infinity")) return HUGE_VAL;
  if (EqualsIgnoreCase(s, "-Infinity")) return -HUGE_VAL;
  // Holds the number rewritten for std::from_chars, which takes neither a leading plus nor commas:
  // "+1,234.5" becomes "1234.5".
  std::string clean;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') clean.push_back('-');
    ++i;
  }
  bool mantissaDigit = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      clean.push_back(s[i]);
      mantissaDigit = true;
    } else if (s[i] == ',' && mantissaDigit) {
      // Commas are dropped wherever they follow a first digit, without a check of group sizes, so
      // "1,2,3" reads as 123. A comma before the first digit or after the decimal point ends in a
      // FormatException.
      continue;
    } else {
      break;
    }
  }
  if (i < s.size() && s[i] == '.') {
    clean.push_back('.');
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      clean.push_back(s[i]);
      mantissaDigit = true;
    }
  }
  // One digit on either side of the point is enough, so ".5" and "5." pass while "." and an empty
  // text fail.
  if (!mantissaDigit) ThrowNotANumber(original);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    clean.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
    bool exponentDigit = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      clean.push_back(s[i]);
      exponentDigit = true;
    }
    if (!exponentDigit) ThrowNotANumber(original);
  }
  // Leftover characters make the whole text invalid, so "12abc" is refused rather than read as 12.
  if (i != s.size()) ThrowNotANumber(original);
  double v = 0;
  const auto res = std::from_chars(clean.data(), clean.data() + clean.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large becomes an infinity, too small a zero, as the platform's double reading does.
    const bool negative = clean[0] == '-';
    const size_t e = clean.find('e');
    const bool tiny = e != std::string::npos && clean.size() > e + 1 && clean[e + 1] == '-';
    v = tiny ? 0.0 : HUGE_VAL;
    if (negative) v = -v;
  }
  return v;
}

// Takes an optional sign and digits only. A comma, point or exponent is a format error, so the
// text "12.0" does not convert to an integer although the Double 12.0 does.
int64_t ParseInteger(std::string_view original, int bits) {
  const std::string_view s = Trim(original);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) ThrowNotANumber(original);
  // The size of the most negative value, one more than the largest positive one.
  const int64_t limit = bits == 16 ? 32768 : 2147483648LL;
  int64_t v = 0;
  bool overflow = false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') ThrowNotANumber(original);
    v = v * 10 + (s[i] - '0');
    if (v > limit) {
      overflow = true;
      // Holding v just above the limit keeps the 64-bit sum from overflowing on long texts, while
      // the loop goes on checking characters. A very long number with a letter at its end is
      // therefore reported as badly formed, not as too large.
      v = limit + 1;
    }
  }
  // With 16 bits "-32768" passes, because a negative may reach the limit itself, while "32768"
  // overflows.
  if (overflow || v > (negative ? limit : limit - 1)) ThrowIntOverflow(bits);
  return negative ? -v : v;
}

// Rounds to the nearest integer with halves going to the even neighbour. For 2.5 the floor 2 is
// even and stays; for 3.5 the floor 3 is odd and becomes 4; for -2.5 the floor -3 is odd and
// becomes -2.
int64_t RoundDoubleToInteger(double value, int bits) {
  const double low = bits == 16 ? -32768.0 : -2147483648.0;
  const double high = bits == 16 ? 32767.0 : 2147483647.0;
  // A coarse test with a margin of one, since rounding can still bring a value into range: with 16
  // bits -32768.5 becomes -32768 and is accepted. Written as a negated condition so that NaN,
  // which fails every comparison, is rejected.
  if (!(value >= low - 1.0 && value <= high + 1.0)) ThrowIntOverflow(bits);  // NaN fails here too
  double f = std::floor(value);
  const double diff = value - f;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
  // The exact test follows rounding: 32767.4 gives 32767 and passes, while 32767.5 gives 32768 and
  // overflows.
  if (f < low || f > high) ThrowIntOverflow(bits);
  return static_cast<int64_t>(f);
}

// None counts as zero and a Boolean as 0 or 1. Kinds without a case, such as dates, reach the
// default and throw.
int64_t ToInteger(const FormulaValue& value, int bits) {
  switch (value.Kind()) {
    case FormulaKind::None: return 0;
    case FormulaKind::Integer: {
      const int64_t v = value.AsInteger();
      if (bits == 16 && (v < INT16_MIN || v > INT16_MAX)) ThrowIntOverflow(16);
      return v;
    }
    case FormulaKind::Decimal: return bits == 16 ? value.AsDecimal().ToInt16() : value.AsDecimal().ToInt32();
    case FormulaKind::Double: return RoundDoubleToInteger(value.AsDouble(), bits);
    case FormulaKind::Single: return RoundDoubleToInteger(value.AsSingle(), bits);
    case FormulaKind::Boolean: return value.AsBoolean() ? 1 : 0;
    case FormulaKind::String: return ParseInteger(FormulaText::ToUtf8(value.AsString()), bits);
    default: ThrowInvalidCast(value.Kind(), bits == 16 ? "Int16" : "Int32");
  }
}

int CompareFloating(double a, double b) {
  // NaN sorts first and equals itself, so every value has its place in the order.
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Lowers capitals in the ASCII, Latin-1, Greek and Cyrillic ranges. The two excluded codes inside
// those ranges are not capital letters. Other characters come back unchanged, so capitals of
// further alphabets stay distinct from their small forms.
char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F)) {
    return static_cast<char16_t>(c + 32);
  }
  // This Cyrillic block lies 80 places before its small letters, not 32 like the ranges above.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

// A template so that a float is written with its own shortest digits: 0.1f gives "0.1", whereas
// widening it to double first would print the extra digits of the nearest double.
template <class F>
std::string ShortestText(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, res.ptr);
  // NaN and the infinities have returned already, so an 'e' here can only be the exponent mark.
  for (auto& c : s) {
    if (c == 'e') c = 'E';
  }
  return s;
}

}  // namespace

// None becomes zero and a Boolean 1 or 0. Texts follow Decimal's own parser, not ParseDouble, so
// the two conversions need not accept the same spellings.
Decimal ToDecimal(const FormulaValue& value) {
  switch (value.Kind()) {
    case FormulaKind::None: return Decimal();
    case FormulaKind::Integer: return Decimal(value.AsInteger());
    case FormulaKind::Decimal: return value.AsDecimal();
    case FormulaKind::Double: return Decimal::FromDouble(value.AsDouble());
    case FormulaKind::Single: return Decimal::FromSingle(value.AsSingle());
    case FormulaKind::Boolean: return Decimal(value.AsBoolean() ? 1 : 0);
    case FormulaKind::String: {
      const std::string text = FormulaText::ToUtf8(value.AsString());
      Decimal d;
      if (!Decimal::TryParse(text, d)) ThrowNotANumber(text);
      return d;
    }
    default: ThrowInvalidCast(value.Kind(), "Decimal");
  }
}

double ToDouble(const FormulaValue& value) {
  switch (value.Kind()) {
    case FormulaKind::None: return 0.0;
    case FormulaKind::Integer: return value.AsInteger();
    case FormulaKind::Decimal: return value.AsDecimal().ToDouble();
    case FormulaKind::Double: return value.AsDouble();
    case FormulaKind::Single: return value.AsSingle();
    case FormulaKind::Boolean: return value.AsBoolean() ? 1.0 : 0.0;
    case FormulaKind::String: return ParseDouble(FormulaText::ToUtf8(value.AsString()));
    default: ThrowInvalidCast(value.Kind(), "Double");
  }
}

bool ToBoolean(const FormulaValue& value) {
  switch (value.Kind()) {
    case FormulaKind::None: return false;
    case FormulaKind::Integer: return value.AsInteger() != 0;
    case FormulaKind::Decimal: return !value.AsDecimal().IsZero();
    case FormulaKind::Double: return value.AsDouble() != 0.0;  // NaN counts as true
    case FormulaKind::Single: return value.AsSingle() != 0.0f;
    case FormulaKind::Boolean: return value.AsBoolean();
    case FormulaKind::String: {
      // Kept in a local because t is a view into it and the error message quotes it untrimmed.
      const std::string text = FormulaText::ToUtf8(value.AsString());
      const std::string_view t = Trim(text);
      if (EqualsIgnoreCase(t, "true")) return true;
      if (EqualsIgnoreCase(t, "false")) return false;
      // Only the two words are accepted, in any letter case; a text such as "1" throws even though
      // the Integer 1 is true.
      throw engine::FormatException("String '" + text + "' was not recognized as a valid Boolean.");
    }
    default: ThrowInvalidCast(value.Kind(), "Boolean");
  }
}

// The cast loses nothing, because ToInteger has already thrown for values outside the 16-bit
// range.
int16_t ToInt16(const FormulaValue& value) { return static_cast<int16_t>(ToInteger(value, 16)); }
int32_t ToInt32(const FormulaValue& value) { return static_cast<int32_t>(ToInteger(value, 32)); }

std::u16string ToText(const FormulaValue& value) {
  switch (value.Kind()) {
    case FormulaKind::None: return {};
    case FormulaKind::Integer: return FormulaText::FromUtf8(std::to_string(value.AsInteger()));
    case FormulaKind::Decimal: return FormulaText::FromUtf8(value.AsDecimal().ToString());
    case FormulaKind::Double: return FormulaText::FromUtf8(DoubleToString(value.AsDouble()));
    case FormulaKind::Single: return FormulaText::FromUtf8(SingleToString(value.AsSingle()));
    case FormulaKind::Boolean: return value.AsBoolean() ? u"true" : u"false";
    case FormulaKind::String: return value.AsString();
    case FormulaKind::DateTime: return FormulaText::FromUtf8(value.AsDateTime().ToString());
    case FormulaKind::Expression: return u"Expression";
    case FormulaKind::Object: return u"Object";
  }
  return {};
}

FormulaValue ChangeType(const FormulaValue& value, FormulaKind kind) {
  switch (kind) {
    case FormulaKind::None: return FormulaValue();
    case FormulaKind::Integer: return FormulaValue(ToInt32(value));
    case FormulaKind::Decimal: return FormulaValue(ToDecimal(value));
    case FormulaKind::Double: return FormulaValue(ToDouble(value));
    case FormulaKind::Single: return FormulaValue(static_cast<float>(ToDouble(value)));
    case FormulaKind::Boolean: return FormulaValue(ToBoolean(value));
    case FormulaKind::String: return FormulaValue(ToText(value));
    case FormulaKind::DateTime:
      // A date passes through unchanged and a text is parsed; other kinds, None included, throw.
      if (value.Kind() == FormulaKind::DateTime) return value;
      if (value.Kind() == FormulaKind::String) {
        return FormulaValue(FormulaDateTime::Parse(FormulaText::ToUtf8(value.AsString())));
      }
      ThrowInvalidCast(value.Kind(), "DateTime");
    case FormulaKind::Expression:
    case FormulaKind::Object: ThrowInvalidCast(value.Kind(), FormulaValue::KindName(kind));
  }
  ThrowInvalidCast(value.Kind(), FormulaValue::KindName(kind));
}

// The left operand's kind decides, so swapping operands can change the answer. Integer 2 against
// Double 2.5 gives 0, since 2.5 rounds to 2, while Double 2.5 against Integer 2 gives 1.
int CompareValues(const FormulaValue& left, const FormulaValue& right) {
  const FormulaKind kind = left.Kind();
  // A None on the left equals only another None and sorts before everything else. A None on the
  // right is converted instead, so Integer 0 against None gives 0.
  if (kind == FormulaKind::None) return right.IsNone() ? 0 : -1;
  if (kind == FormulaKind::Expression || kind == FormulaKind::Object) {
    throw engine::InvalidCastException(std::string("Values of kind ") + FormulaValue::KindName(kind) +
                                       " cannot be compared.");
  }
  // The conversion may throw: an Integer compared with the text "abc" ends in a FormatException
  // rather than an order.
  const FormulaValue r = right.Kind() == kind ? right : ChangeType(right, kind);
  switch (kind) {
    case FormulaKind::Integer: {
      const int32_t a = left.AsInteger(), b = r.AsInteger();
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    case FormulaKind::Decimal: return Decimal::Compare(left.AsDecimal(), r.AsDecimal());
    case FormulaKind::Double: return CompareFloating(left.AsDouble(), r.AsDouble());
    case FormulaKind::Single: return CompareFloating(left.AsSingle(), r.AsSingle());
    case FormulaKind::Boolean: return static_cast<int>(left.AsBoolean()) - static_cast<int>(r.AsBoolean());
    case FormulaKind::String: return CompareText(left.AsString(), r.AsString());
    case FormulaKind::DateTime: {
      const auto a = left.AsDateTime().Ticks(), b = r.AsDateTime().Ticks();
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    default: return 0;
  }
}

// Compares the folded texts first, then their lengths, and looks at case only when both agree. So
// "abc" comes before "ABD" by its third letter, "ab" before "ABC" by length, and "a" before "A" by
// case.
int CompareText(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      // Same letter in another case: the lower-case form comes first.
      const bool lowerA = FoldCase(a[i]) == a[i];
      const bool lowerB = FoldCase(b[i]) == b[i];
      if (lowerA != lowerB) return lowerA ? -1 : 1;
      return a[i] < b[i] ? -1 : 1;
    }
  }
  return 0;
}

std::string DoubleToString(double value) { return ShortestText(value); }
std::string SingleToString(float value) { return ShortestText(value); }

}  // namespace Quellar::FormulaConvert
