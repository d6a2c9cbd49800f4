/*
 * Builds String and Object values and turns kinds and values into text, leaving encoding and
 * conversion to the helper namespaces.
 */
#include "game/formula/formula_value.h"

#include "game/formula/formula_convert.h"
#include "game/formula/formula_text.h"

namespace Quellar {

FormulaValue FormulaValue::FromUtf8(std::string_view text) { return FormulaValue(FormulaText::FromUtf8(text)); }

FormulaValue FormulaValue::FromObject(std::any object) {
  FormulaValue v;
  // Slot 9 must stay in step with FormulaKind::Object, because Kind() casts the variant index
  // straight to the enum.
  v.m_Value.emplace<9>(std::move(object));
  return v;
}

const char* FormulaValue::KindName(FormulaKind kind) {
  switch (kind) {
    case FormulaKind::None: return "None";
    case FormulaKind::Integer: return "Integer";
    case FormulaKind::Decimal: return "Decimal";
    case FormulaKind::Double: return "Double";
    case FormulaKind::Single: return "Single";
    case FormulaKind::Boolean: return "Boolean";
    case FormulaKind::String: return "String";
    case FormulaKind::DateTime: return "DateTime";
    case FormulaKind::Expression: return "Expression";
    case FormulaKind::Object: return "Object";
  }
  // Reached only by a number that is no enumerator, as the switch lists them all.
  return "Object";
}

std::string FormulaValue::ToString() const { return FormulaText::ToUtf8(FormulaConvert::ToText(*this)); }

}  // namespace Quellar
