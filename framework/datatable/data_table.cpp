/*
 * Keeps each row in three places that must agree: m_Rows owns it, m_View lists it in the same
 * order as a plain pointer, and m_Index maps its id to its position in m_Rows. AddDataRow is where
 * all three grow together. ParseData collects rows in a list of its own and hands them to
 * AddDataRow only after every check has passed.
 */
#include "framework/datatable/data_table.h"

#include <exception>

namespace framework {

DataTableBase::DataTableBase(std::string dataRowTypeName, std::string name, std::string nameInType,
                             std::unique_ptr<DataRowBase> prototype)
    : m_RowTypeName(std::move(dataRowTypeName)),
      m_Name(std::move(name)),
      m_NameInType(std::move(nameInType)),
      m_Prototype(std::move(prototype)) {}

const DataRowBase* DataTableBase::GetDataRowBase(int id) const {
  auto it = m_Index.find(id);
  return it == m_Index.end() ? nullptr : m_Rows[it->second].get();
}

const DataRowBase* DataTableBase::MinIdDataRow() const {
  const DataRowBase* best = nullptr;
  // The index is unordered, so each call scans all rows; an empty table gives null.
  for (auto* r : m_View)
    if (!best || r->Id() < best->Id()) best = r;
  return best;
}

const DataRowBase* DataTableBase::MaxIdDataRow() const {
  const DataRowBase* best = nullptr;
  for (auto* r : m_View)
    if (!best || r->Id() > best->Id()) best = r;
  return best;
}

bool DataTableBase::AddDataRow(std::unique_ptr<DataRowBase> row) {
  if (!row || m_Index.count(row->Id())) return false;
  // The size before the push is the position the row will take: with two rows present, the third
  // is indexed at 2.
  m_Index[row->Id()] = m_Rows.size();
  m_View.push_back(row.get());
  m_Rows.push_back(std::move(row));
  return true;
}

// Destroys the rows, so row pointers handed out earlier dangle. The typed views in m_Views stay
// usable, as they hold only the table's address.
void DataTableBase::RemoveAllDataRows() {
  m_Rows.clear();
  m_View.clear();
  m_Index.clear();
}

std::unique_ptr<DataRowBase> DataTableBase::NewRow() const {
  auto row = DataRowRegistry::Instance().Create(m_RowTypeName);
  // A registry entry replaced since the table was made must still give rows of the table's class.
  if (!row) return nullptr;
  const DataRowBase& made = *row;
  const DataRowBase& proto = *m_Prototype;
  // Even a class derived from the prototype's is refused, because the match must be exact.
  if (typeid(made) != typeid(proto)) return nullptr;
  return row;
}

bool DataTableBase::ParseData(const std::string& text, const std::string& sourceName, void* userData,
                              std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  std::vector<std::unique_ptr<DataRowBase>> rows;
  std::unordered_map<int, int> lineOfId;

  size_t pos = 0;
  // A byte-order mark is an editor's artefact, not part of the first line.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  int lineNumber = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Counted before blank and '#' lines are skipped, so the number in an error matches the line
    // in the file.
    ++lineNumber;
    pos = end;
    if (pos < text.size()) {
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') pos += 2;
      else pos += 1;
    }
    if (line.empty() || line[0] == '#') continue;

    auto row = NewRow();
    if (!row) return fail("Data table '" + sourceName + "': can not create a row of type '" + m_RowTypeName + "'.");
    std::string reason;
    bool ok = false;
    try {
      ok = row->ParseDataRow(line, userData);
    } catch (const std::exception& e) {
      reason = e.what();
    } catch (...) {
      reason = "unknown error";
    }
    if (!ok) {
      std::string shown = line.size() > 120 ? line.substr(0, 120) + "..." : line;
      std::string message = "Data table '" + sourceName + "' line " + std::to_string(lineNumber) +
                            ": can not parse the row '" + shown + "'";
      if (!reason.empty()) message += " (" + reason + ")";
      return fail(message + ".");
    }
    int id = row->Id();
    if (auto it = lineOfId.find(id); it != lineOfId.end())
      return fail("Data table '" + sourceName + "' line " + std::to_string(lineNumber) + ": row id " +
                  std::to_string(id) + " is already used on line " + std::to_string(it->second) + ".");
    lineOfId[id] = lineNumber;
    rows.push_back(std::move(row));
  }

  // Every line parsed: only now replace the rows, so a rejected text leaves the table as it was.
  for (auto& r : rows)
    if (m_Index.count(r->Id()))
      return fail("Data table '" + sourceName + "': row id " + std::to_string(r->Id()) +
                  " is already in the table.");
  // No row can be refused here: the checks above proved the ids unique within the text and absent
  // from the table.
  for (auto& r : rows) AddDataRow(std::move(r));
  return true;
}

}  // namespace framework
