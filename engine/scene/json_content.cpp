/*
 * Parses content text by letting nlohmann's SAX parser drive a builder that can stop it early.
 * Each value is hung on the innermost open container, and a new container is also pushed on a
 * stack so that the events after it land inside. A callback that returns false ends the parse;
 * ParseContent then reads the reason the builder recorded and throws the matching FormatException.
 */
#include "engine/scene/json_content.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/exceptions.h"

namespace engine::json {

namespace {

using Json = nlohmann::json;

// Builds the document as the library's own DOM parser does, but refuses to go deeper than the
// limit, so a hostile file never becomes a tree that recursive code (copy, dump, compare) walks.
class Builder {
 public:
  Builder(Json& root, int maxDepth) : m_Root(root), m_MaxDepth(maxDepth) {}

  bool null() { return Put(Json(nullptr)); }
  bool boolean(bool v) { return Put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
  // The engine keeps every content number in single precision: anything beyond it is a mistake.
  bool number_float(Json::number_float_t v, const Json::string_t& text) {
    // 1e39 is a finite double but above the largest float, about 3.4e38, so it stops here with its
    // source text kept for the message. 1e400 does not even fit a double, and the parser reports
    // it through parse_error instead.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
      m_BadNumber = text;
      return false;
    }
    return Put(Json(v));
  }
  bool string(Json::string_t& v) { return Put(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool key(Json::string_t& k) {
    m_Key = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const Json::exception& ex) {
    m_ErrorPosition = position;
    m_Error = ex.what();
    return false;
  }

  bool TooDeep() const { return m_TooDeep; }
  const std::string& BadNumber() const { return m_BadNumber; }
  std::size_t ErrorPosition() const { return m_ErrorPosition; }
  const std::string& Error() const { return m_Error; }

 private:
  // The returned pointer stays valid while it is on the stack: a container gets no new element
  // until the child opened in it is closed, so its storage does not move under that child.
  Json* Place(Json&& value) {
    if (m_Stack.empty()) {
      m_Root = std::move(value);
      return &m_Root;
    }
    Json& top = *m_Stack.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    Json& slot = top[m_Key];  // a repeated key keeps the last value, as the plain parser does
    slot = std::move(value);
    return &slot;
  }
  bool Put(Json&& value) {
    Place(std::move(value));
    return true;
  }
  bool Open(Json&& container) {
    // The stack size is the number of containers already open: with a limit of 2, "[[1]]" passes
    // and the third bracket of "[[[1]]]" is refused.
    if (static_cast<int>(m_Stack.size()) >= m_MaxDepth) {
      m_TooDeep = true;
      return false;
    }
    m_Stack.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    m_Stack.pop_back();
    return true;
  }

  Json& m_Root;
  int m_MaxDepth;
  std::vector<Json*> m_Stack;
  std::string m_Key;
  bool m_TooDeep = false;
  std::string m_BadNumber;
  std::size_t m_ErrorPosition = 0;
  std::string m_Error;
};

int LineAt(std::string_view text, std::size_t position) {
  position = std::min(position, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

}  // namespace

nlohmann::json ParseContent(std::string_view text, const std::string& source, int maxDepth) {
  Json root;
  Builder builder(root, maxDepth);
  const bool ok = Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true,
                                  /*ignore_comments=*/true);
  if (ok) return root;
  // A stop by the depth or number check never reaches parse_error and leaves no position or text
  // there, so both are asked about first.
  if (builder.TooDeep())
    throw FormatException("Content file '" + source + "' nests arrays and objects deeper than " +
                          std::to_string(maxDepth) + " levels.");
  if (!builder.BadNumber().empty())
    throw FormatException("Content file '" + source + "': the number " + builder.BadNumber() +
                          " is beyond the range of a float.");
  throw FormatException("Content file '" + source + "' line " +
                        std::to_string(LineAt(text, builder.ErrorPosition())) + ": " + builder.Error());
}

}  // namespace engine::json
