#pragma once
// Errors that end the current handler. The main loop catches them around every callback,
// logs them and carries on with the next one.
#include <stdexcept>
#include <string>

namespace engine {

class GameException : public std::runtime_error {
 public:
  explicit GameException(const std::string& message) : std::runtime_error(message) {}
  /// Short kind name used in logs, e.g. "ArgumentException".
  virtual const char* Kind() const noexcept { return "GameException"; }
};

#define QUELLAR_DECLARE_EXCEPTION(Name)                                       \
  class Name : public GameException {                                         \
   public:                                                                    \
    explicit Name(const std::string& message) : GameException(message) {}    \
    const char* Kind() const noexcept override { return #Name; }             \
  };

QUELLAR_DECLARE_EXCEPTION(ArgumentException)
QUELLAR_DECLARE_EXCEPTION(KeyNotFoundException)
QUELLAR_DECLARE_EXCEPTION(NullReferenceException)
QUELLAR_DECLARE_EXCEPTION(FormatException)
QUELLAR_DECLARE_EXCEPTION(OverflowException)
QUELLAR_DECLARE_EXCEPTION(DivideByZeroException)
QUELLAR_DECLARE_EXCEPTION(InvalidCastException)
QUELLAR_DECLARE_EXCEPTION(IndexOutOfRangeException)
QUELLAR_DECLARE_EXCEPTION(InvalidOperationException)

#undef QUELLAR_DECLARE_EXCEPTION

}  // namespace engine
