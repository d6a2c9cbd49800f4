#pragma once
// Conversions between formula values. Failures throw the engine's kinds: FormatException (a text
// that is not a number or a Boolean), InvalidCastException (a date or an object), OverflowException.
#include <cstdint>
#include <string>

#include "game/formula/formula_value.h"

namespace Quellar::FormulaConvert {

Decimal ToDecimal(const FormulaValue& value);
double ToDouble(const FormulaValue& value);
bool ToBoolean(const FormulaValue& value);
/// Rounded to the nearest integer, halves to even; OverflowException outside the range.
int16_t ToInt16(const FormulaValue& value);
int32_t ToInt32(const FormulaValue& value);
/// The text form: Decimals keep their scale, Doubles the shortest text that reads back the same,
/// Booleans "true"/"false", dates "yyyy-MM-dd HH:mm:ss".
std::u16string ToText(const FormulaValue& value);

/// `value` converted to `kind` (to Integer as ToInt32, to DateTime only from a String).
FormulaValue ChangeType(const FormulaValue& value, FormulaKind kind);
/// Converts `right` to the kind of `left` and compares them in that kind's order: -1, 0 or 1.
int CompareValues(const FormulaValue& left, const FormulaValue& right);

/// Texts compare ignoring letter case first, lower case before upper case on a tie, then by unit.
int CompareText(const std::u16string& a, const std::u16string& b);
/// Shortest round-trip text of a double ("1.4142135623730951", "1E+22", "NaN", "-Infinity").
std::string DoubleToString(double value);
std::string SingleToString(float value);

}  // namespace Quellar::FormulaConvert
