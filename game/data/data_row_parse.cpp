/*
 * Turns the text fields of a table row into typed values. The TryParse functions report bad text
 * by returning false and leave the output untouched. DataRowReader builds on them, first fetching
 * the column through At and then throwing an exception that names the column when the text does
 * not parse.
 */
#include "game/data/data_row_parse.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/exceptions.h"

namespace Quellar {

namespace {
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}
}  // namespace

bool TryParseInt(const std::string& text, int& out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  size_t i = 0;
  if (t[0] == '+' || t[0] == '-') i = 1;
  // A lone sign has no digits and is refused.
  if (i >= t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  errno = 0;
  long long v = std::strtoll(t.c_str(), nullptr, 10);
  // Parsing in long long lets values just past int be seen: "3000000000" fits there but fails this
  // limit, and ERANGE catches still longer ones.
  if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

bool TryParseFloat(const std::string& text, float& out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  // Decimal text only: no hex floats, no "inf"/"nan" words from strtof's extensions.
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(t.c_str(), &end);
  // The character filter lets "1-2" through, but strtof stops after the 1, so the end check
  // refuses it. "1e50" overflows to infinity and fails the finite check.
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool TryParseBool(const std::string& text, bool& out) {
  std::string t = Trim(text);
  auto eq = [&](const char* word) {
    std::string w = word;
    // Only the text is lowered, so the words passed in must be lower case. "1" and "yes" are not
    // accepted.
    if (t.size() != w.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(t[i])) != w[i]) return false;
    return true;
  };
  if (eq("true")) { out = true; return true; }
  if (eq("false")) { out = false; return true; }
  return false;
}

// Returns a reference into the reader, valid while the reader lives. With 4 fields the last index
// is 3.
const std::string& DataRowReader::At(int index) const {
  if (index < 0 || index >= static_cast<int>(m_Fields.size()))
    throw engine::IndexOutOfRangeException("Column " + std::to_string(index) + " is missing (the row has " +
                                           std::to_string(m_Fields.size()) + " fields).");
  return m_Fields[static_cast<size_t>(index)];
}

int DataRowReader::Int(int index) const {
  int v = 0;
  if (!TryParseInt(At(index), v))
    throw engine::FormatException("Column " + std::to_string(index) + " '" + At(index) + "' is not an integer.");
  return v;
}

float DataRowReader::Float(int index) const {
  float v = 0;
  if (!TryParseFloat(At(index), v))
    throw engine::FormatException("Column " + std::to_string(index) + " '" + At(index) + "' is not a number.");
  return v;
}

bool DataRowReader::Bool(int index) const {
  bool v = false;
  if (!TryParseBool(At(index), v))
    throw engine::FormatException("Column " + std::to_string(index) + " '" + At(index) + "' is not True or False.");
  return v;
}

// Handed over untrimmed, unlike the numbers and bools, so surrounding blanks stay in the value.
const std::string& DataRowReader::String(int index) const { return At(index); }

}  // namespace Quellar
