#pragma once
// One dynamically typed value of the formula language: every literal, parameter, argument and
// intermediate result is one of these.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "game/formula/decimal.h"
#include "game/formula/formula_date_time.h"

namespace Quellar {

class Expression;

enum class FormulaKind : uint8_t {
  None,        // no value (a callback that did not answer)
  Integer,     // 32-bit signed
  Decimal,     // exact decimal
  Double,      // IEEE 64-bit
  Single,      // IEEE 32-bit, only ever supplied from outside
  Boolean,
  String,      // 16-bit units
  DateTime,
  Expression,  // a formula stored in a parameter table, evaluated when the parameter is read
  Object,      // anything else a callback supplies
};

class FormulaValue {
 public:
  FormulaValue() = default;
  explicit FormulaValue(int32_t value) : m_Value(std::in_place_index<1>, value) {}
  explicit FormulaValue(Decimal value) : m_Value(std::in_place_index<2>, value) {}
  explicit FormulaValue(double value) : m_Value(std::in_place_index<3>, value) {}
  explicit FormulaValue(float value) : m_Value(std::in_place_index<4>, value) {}
  explicit FormulaValue(bool value) : m_Value(std::in_place_index<5>, value) {}
  explicit FormulaValue(std::u16string value) : m_Value(std::in_place_index<6>, std::move(value)) {}
  explicit FormulaValue(FormulaDateTime value) : m_Value(std::in_place_index<7>, value) {}
  explicit FormulaValue(std::shared_ptr<Expression> value) : m_Value(std::in_place_index<8>, std::move(value)) {}
  // A string literal would silently become a Boolean; use FromUtf8.
  FormulaValue(const char*) = delete;

  /// A String value from UTF-8 text.
  static FormulaValue FromUtf8(std::string_view text);
  /// Any other value; it only takes part where a conversion accepts it (none does).
  static FormulaValue FromObject(std::any object);

  FormulaKind Kind() const { return static_cast<FormulaKind>(m_Value.index()); }
  bool IsNone() const { return m_Value.index() == 0; }
  static const char* KindName(FormulaKind kind);

  // Accessors for a value of the matching kind (anything else is a programming error and throws
  // std::bad_variant_access).
  int32_t AsInteger() const { return std::get<1>(m_Value); }
  const Decimal& AsDecimal() const { return std::get<2>(m_Value); }
  double AsDouble() const { return std::get<3>(m_Value); }
  float AsSingle() const { return std::get<4>(m_Value); }
  bool AsBoolean() const { return std::get<5>(m_Value); }
  const std::u16string& AsString() const { return std::get<6>(m_Value); }
  const FormulaDateTime& AsDateTime() const { return std::get<7>(m_Value); }
  const std::shared_ptr<Expression>& AsExpression() const { return std::get<8>(m_Value); }
  const std::any& AsObject() const { return std::get<9>(m_Value); }

  /// The text form (as the String conversion gives it), UTF-8.
  std::string ToString() const;

 private:
  std::variant<std::monostate, int32_t, Decimal, double, float, bool, std::u16string, FormulaDateTime,
               std::shared_ptr<Expression>, std::any>
      m_Value;
};

}  // namespace Quellar
