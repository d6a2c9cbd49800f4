#pragma once
// Field parsing for table rows: int, float and bool with the rules of the table format
// (decimal text; bools "true"/"false" in any letter case). A bad field throws FormatException
// naming the column, which fails the row.
#include <string>
#include <vector>

namespace Quellar {

class DataRowReader {
 public:
  explicit DataRowReader(std::vector<std::string> fields) : m_Fields(std::move(fields)) {}
  int Int(int index) const;
  float Float(int index) const;
  bool Bool(int index) const;
  const std::string& String(int index) const;
  int Count() const { return static_cast<int>(m_Fields.size()); }

 private:
  const std::string& At(int index) const;
  std::vector<std::string> m_Fields;
};

bool TryParseInt(const std::string& text, int& out);
bool TryParseFloat(const std::string& text, float& out);
bool TryParseBool(const std::string& text, bool& out);

}  // namespace Quellar
