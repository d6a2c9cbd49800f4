#pragma once
// Formulas are lexed and evaluated as 16-bit units; the rest of the game speaks UTF-8.
#include <string>
#include <string_view>

namespace Quellar::FormulaText {

/// UTF-8 to UTF-16. Each byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);
/// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

}  // namespace Quellar::FormulaText
