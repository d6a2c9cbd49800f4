#pragma once
// Error kinds raised by the formula language. They share the engine's base so the game loop logs
// them by kind and carries on.
#include <exception>
#include <string>
#include <utility>

#include "engine/core/exceptions.h"

namespace Quellar {

/// A formula that does not parse (message: first syntax error and its position).
class EvaluationException : public engine::GameException {
 public:
  explicit EvaluationException(const std::string& message) : engine::GameException(message) {}
  EvaluationException(const std::string& message, std::exception_ptr inner)
      : engine::GameException(message), m_Inner(std::move(inner)) {}
  const char* Kind() const noexcept override { return "EvaluationException"; }
  const std::exception_ptr& InnerException() const { return m_Inner; }

 private:
  std::exception_ptr m_Inner;
};

/// An argument error that names the offending argument (a parameter, a function, "expression").
class FormulaArgumentException : public engine::ArgumentException {
 public:
  FormulaArgumentException(const std::string& message, std::string paramName)
      : engine::ArgumentException(message), m_ParamName(std::move(paramName)) {}
  const std::string& ParamName() const { return m_ParamName; }

 private:
  std::string m_ParamName;
};

/// An argument outside its allowed range (the places of Round).
class ArgumentOutOfRangeException : public FormulaArgumentException {
 public:
  using FormulaArgumentException::FormulaArgumentException;
  const char* Kind() const noexcept override { return "ArgumentOutOfRangeException"; }
};

/// A computation that has no defined result (the sign of not-a-number).
class ArithmeticException : public engine::GameException {
 public:
  explicit ArithmeticException(const std::string& message) : engine::GameException(message) {}
  const char* Kind() const noexcept override { return "ArithmeticException"; }
};

/// A bare base expression node reached the evaluator.
class NotImplementedException : public engine::GameException {
 public:
  explicit NotImplementedException(const std::string& message) : engine::GameException(message) {}
  const char* Kind() const noexcept override { return "NotImplementedException"; }
};

}  // namespace Quellar
