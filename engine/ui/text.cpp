/*
 * Parses rich text into styled runs, measures a text, and fits a widget's rectangle to that
 * measure. ParseRichText cuts the string into tokens, pairs the tags and then walks the tokens
 * with a stack of styles. Text::Measure hands over to the installed measure function, or estimates
 * from the characters of the runs. ContentSizeFitter caches the results, keyed on revisions drawn
 * from one counter that all texts and the measure function share. Width has to be fitted before
 * height, because the height depends on where the lines wrap.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_json.h"

namespace engine {

namespace {

// A function-local static is built on first use, so a measure function can be installed from
// another file's static initialiser too.
Text::MeasureFunction& Measurer() {
  static Text::MeasureFunction fn;
  return fn;
}

// One counter for all texts, so no two changes get the same number. A new Text at the address of a
// destroyed one therefore has a higher revision than any cache took from the old one.
std::atomic<uint64_t> g_Revisions{0};
// When the measure function was last replaced, on the texts' revision counter.
std::atomic<uint64_t> g_MeasurerRevision{0};

// The tag is kept as written next to its parsed parts, because a tag that finds no partner is
// drawn from text. Tokenize leaves matched false; the pairing in ParseRichText sets it.
struct Token {
  enum Kind { Plain, Open, Close } kind = Plain;
  std::string text;   // plain text, or the tag as written
  std::string name;   // b, i, color, size
  std::string value;  // after '='
  bool matched = false;
};

// Takes six or eight hex digits, with or without the leading '#'. For example, #ff8000 gives
// 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 as there is no fourth pair. The digit
// check comes before std::stoi, which would throw on other characters.
std::optional<Vector4> ParseHexColor(std::string s) {
  if (!s.empty() && s[0] == '#') s.erase(0, 1);
  if (s.size() != 6 && s.size() != 8) return std::nullopt;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
  return Vector4(byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f);
}

// The match is exact and case-sensitive, so "Red" is not a colour and its tag is drawn as text.
std::optional<Vector4> NamedColor(const std::string& n) {
  static const std::pair<const char*, Vector4> kNames[] = {
      {"white", {1, 1, 1, 1}}, {"black", {0, 0, 0, 1}}, {"red", {1, 0, 0, 1}},     {"green", {0, 0.5f, 0, 1}},
      {"blue", {0, 0, 1, 1}},  {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
  for (auto& [k, v] : kNames)
    if (n == k) return v;
  return std::nullopt;
}

std::vector<Token> Tokenize(const std::string& text) {
  std::vector<Token> out;
  size_t i = 0;
  auto plain = [&](std::string s) {
    if (s.empty()) return;
    // Joins neighbouring plain pieces, so a rejected tag and the text around it end up as one
    // token.
    if (!out.empty() && out.back().kind == Token::Plain) out.back().text += s;
    else out.push_back({Token::Plain, std::move(s), {}, {}, false});
  };
  while (i < text.size()) {
    size_t lt = text.find('<', i);
    if (lt == std::string::npos) {
      plain(text.substr(i));
      break;
    }
    plain(text.substr(i, lt - i));
    size_t gt = text.find('>', lt + 1);
    // A '<' with no '>' after it opens no tag: the rest of the string is plain.
    if (gt == std::string::npos) {
      plain(text.substr(lt));
      break;
    }
    std::string inner = text.substr(lt + 1, gt - lt - 1);
    std::string whole = text.substr(lt, gt - lt + 1);
    Token t;
    t.text = whole;
    bool closing = !inner.empty() && inner[0] == '/';
    if (closing) inner.erase(0, 1);
    size_t eq = inner.find('=');
    t.name = inner.substr(0, eq);
    if (eq != std::string::npos) t.value = inner.substr(eq + 1);
    // Strips the quotes, so color="red" and color=red give the same value.
    if (t.value.size() >= 2 && (t.value.front() == '"' || t.value.front() == '\'')) t.value = t.value.substr(1, t.value.size() - 2);
    bool known = t.name == "b" || t.name == "i" || t.name == "color" || t.name == "size";
    bool valueOk = true;
    // An opening tag is accepted only with a value that fits: a colour that parses, digits alone
    // for size (so -5 and 1.5 fail), and no value for b and i. A closing tag must not have an '='.
    if (!closing) {
      if (t.name == "color") valueOk = ParseHexColor(t.value) || NamedColor(t.value);
      else if (t.name == "size") valueOk = !t.value.empty() && std::all_of(t.value.begin(), t.value.end(), ::isdigit);
      else valueOk = t.value.empty();
    } else {
      valueOk = eq == std::string::npos;
    }
    if (!known || !valueOk) {
      plain(whole);
    } else {
      t.kind = closing ? Token::Close : Token::Open;
      out.push_back(std::move(t));
    }
    i = gt + 1;
  }
  return out;
}

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text) {
  std::vector<Token> tokens = Tokenize(text);
  // Pair tags like brackets; tags without a partner are drawn as written.
  std::vector<size_t> stack;
  // A closing tag pairs only with the innermost open one. In the order b, i, x, /b, /i, the /b
  // meets i on top of the stack and stays unpaired, then /i pairs with i, and b is left over. So x
  // and the written /b are drawn in italics, after a literal b tag.
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Open) {
      stack.push_back(i);
    } else if (tokens[i].kind == Token::Close) {
      if (!stack.empty() && tokens[stack.back()].name == tokens[i].name) {
        tokens[stack.back()].matched = true;
        tokens[i].matched = true;
        stack.pop_back();
      }
    }
  }
  std::vector<TextRun> runs;
  struct Style {
    bool bold = false, italic = false;
    std::optional<Vector4> color;
    std::optional<int> size;
  };
  // The bottom entry is the unstyled base. It is never popped, so styles.back() is valid
  // throughout.
  std::vector<Style> styles{Style{}};
  auto emit = [&](const std::string& s) {
    if (s.empty()) return;
    const Style& st = styles.back();
    // Text in the same style as the last run is added to it, so an empty pair of tags between two
    // words does not split them into two runs.
    if (!runs.empty() && runs.back().bold == st.bold && runs.back().italic == st.italic &&
        runs.back().color == st.color && runs.back().size == st.size) {
      runs.back().text += s;
      return;
    }
    runs.push_back({s, st.bold, st.italic, st.color, st.size});
  };
  for (const Token& t : tokens) {
    if (t.kind == Token::Plain || !t.matched) {
      emit(t.text);
      continue;
    }
    if (t.kind == Token::Close) {
      if (styles.size() > 1) styles.pop_back();
      continue;
    }
    // Starts from a copy of the enclosing style, so nested tags add up and popping restores the
    // outer style whole.
    Style s = styles.back();
    if (t.name == "b") s.bold = true;
    else if (t.name == "i") s.italic = true;
    else if (t.name == "color") s.color = ParseHexColor(t.value) ? ParseHexColor(t.value) : NamedColor(t.value);
    else if (t.name == "size") s.size = std::stoi(t.value);
    styles.push_back(s);
  }
  return runs;
}

// Keeps 1 <= min <= max by raising the values: (0, -5) becomes 1 and 1, and (20, 10) becomes 20
// and 20.
void Text::SetResizeTextLimits(int minSize, int maxSize) {
  m_MinSize = std::max(1, minSize);
  m_MaxSize = std::max(m_MinSize, maxSize);
}

// Parsed anew on each call. An empty text gives no runs, with rich text on or off.
std::vector<TextRun> Text::Runs() const {
  if (m_RichText) return ParseRichText(m_Text);
  if (m_Text.empty()) return {};
  return {TextRun{m_Text, false, false, std::nullopt, std::nullopt}};
}

void Text::SetMeasureFunction(MeasureFunction fn) {
  Measurer() = std::move(fn);
  // Lifts the MeasureRevision of every Text above what caches have stored, so sizes taken with the
  // former function are measured again.
  g_MeasurerRevision = NextRevision();
}

uint64_t Text::NextRevision() { return ++g_Revisions; }

uint64_t Text::MeasureRevision() const { return std::max(m_Revision, g_MeasurerRevision.load()); }

Vector2 Text::Measure(float width) const {
  if (Measurer()) return Measurer()(*this, width);
  // Without fonts: about half an em per character, lines of 1.2 em.
  const float charW = static_cast<float>(m_FontSize) * 0.55f;
  const float lineH = static_cast<float>(m_FontSize) * 1.2f * m_LineSpacing;
  std::string plain;
  // Goes through Runs so that paired tags do not count towards the width.
  for (auto& r : Runs()) plain += r.text;
  auto glyphs = [](const std::string& s) {
    float n = 0;
    // Skips UTF-8 continuation bytes (10xxxxxx), which counts code points rather than bytes.
    for (unsigned char c : s)
      if ((c & 0xC0) != 0x80) n += 1;
    return n;
  };
  bool wrap = width > 0 && m_HorizontalOverflow == HorizontalWrapMode::Wrap;
  float maxW = 0;
  int lines = 0;
  size_t start = 0;
  // The <= lets a text that ends in a newline go round once more, with start at the end, and count
  // its last, empty line.
  while (start <= plain.size()) {
    size_t nl = plain.find('\n', start);
    std::string line = plain.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!wrap) {
      maxW = std::max(maxW, glyphs(line) * charW);
      ++lines;
    } else {
      // Greedy word wrap.
      float cur = 0;
      int lineCount = 1;
      size_t i = 0;
      while (i < line.size()) {
        size_t sp = line.find(' ', i);
        // The word includes the space after it, so that space counts towards the width of its
        // line.
        std::string word = line.substr(i, sp == std::string::npos ? std::string::npos : sp - i + 1);
        float w = glyphs(word) * charW;
        // At width 100 and font size 28, "Hello " takes 92.4 and "world" 77; 169.4 is over 100.01,
        // so a second line starts and the result is 92.4 by 67.2. Testing cur > 0 leaves a word
        // wider than the limit on a line of its own, without an empty line before it. The 0.01
        // absorbs float rounding when a line fits exactly.
        if (cur > 0 && cur + w > width + 0.01f) {
          maxW = std::max(maxW, cur);
          cur = 0;
          ++lineCount;
        }
        cur += w;
        if (sp == std::string::npos) break;
        i = sp + 1;
      }
      maxW = std::max(maxW, cur);
      lines += lineCount;
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // The loop counts one line even for an empty text, which should take no height.
  if (plain.empty()) lines = 0;
  return {maxW, static_cast<float>(lines) * lineH};
}

// Wraps at the width the layout gives the object now. Without a GameObject the width is 0, which
// means no wrapping.
float Text::PreferredHeight() const {
  float width = 0;
  if (GetGameObject()) width = ComputeUISize(*GetGameObject()).x;
  return Measure(width).y;
}

// Width 0 turns wrapping off, so this is the width of the longest line as split by newlines.
float Text::PreferredWidth() const { return Measure(0).x; }

void Text::Deserialize(const nlohmann::json& j) {
  Graphic::Deserialize(j);
  m_Text = json::String(j, "text", m_Text);
  m_Font = json::String(j, "font", m_Font);
  // Goes through the setter for its lower limit of 1.
  SetFontSize(json::Int(j, "fontSize", m_FontSize));
  if (j.contains("fontStyle") && j["fontStyle"].is_string())
    m_FontStyle = uijson::ParseEnum<FontStyle>(j["fontStyle"].get<std::string>(),
                                               {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold},
                                                {"Italic", FontStyle::Italic},
                                                {"BoldAndItalic", FontStyle::BoldAndItalic}},
                                               FontStyle::Normal, "font style");
  if (j.contains("alignment") && j["alignment"].is_string())
    m_Alignment = uijson::ParseEnum<TextAnchor>(
        j["alignment"].get<std::string>(),
        {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
         {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
         {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
         {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
         {"LowerRight", TextAnchor::LowerRight}},
        TextAnchor::UpperLeft, "text alignment");
  if (j.contains("horizontalOverflow") && j["horizontalOverflow"].is_string())
    m_HorizontalOverflow = uijson::ParseEnum<HorizontalWrapMode>(
        j["horizontalOverflow"].get<std::string>(),
        {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}}, HorizontalWrapMode::Wrap,
        "horizontal overflow");
  if (j.contains("verticalOverflow") && j["verticalOverflow"].is_string())
    m_VerticalOverflow = uijson::ParseEnum<VerticalWrapMode>(
        j["verticalOverflow"].get<std::string>(),
        {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}},
        VerticalWrapMode::Truncate, "vertical overflow");
  m_LineSpacing = json::Float(j, "lineSpacing", m_LineSpacing);
  m_RichText = json::Bool(j, "richText", m_RichText);
  m_BestFit = json::Bool(j, "bestFit", m_BestFit);
  SetResizeTextLimits(json::Int(j, "minSize", m_MinSize), json::Int(j, "maxSize", m_MaxSize));
  // The fields above are mostly written directly, past Change, so one new revision here covers
  // them all. Without it, a fitter could keep a size measured before loading.
  m_Revision = NextRevision();
}

namespace {
// Returns f, the current mode, when the key is missing, is not a string or names no known mode.
ContentSizeFitter::FitMode ParseFit(const nlohmann::json& j, const char* key, ContentSizeFitter::FitMode f) {
  if (!j.contains(key) || !j[key].is_string()) return f;
  return uijson::ParseEnum<ContentSizeFitter::FitMode>(
      j[key].get<std::string>(),
      {{"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
       {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize},
       {"Preferred", ContentSizeFitter::FitMode::PreferredSize}},
      f, "fit mode");
}
}  // namespace

// Measures again when the text, its revision or the width differs from the last call. The measure
// function is not part of the key, so a Cache must be used with one function only, hence one per
// axis. The width is not passed on to it either: the caller has to give the width that the
// function will work out itself.
float ContentSizeFitter::Cache::Get(const Text& text, float width, float (Text::*measure)() const) {
  const uint64_t revision = text.MeasureRevision();
  if (!valid || &text != this->text || revision != this->revision || width != this->width) {
    value = (text.*measure)();
    this->text = &text;
    this->revision = revision;
    this->width = width;
    valid = true;
  }
  return value;
}

void ContentSizeFitter::SetLayoutHorizontal() {
  auto* rt = GetGameObject()->GetComponent<RectTransform>();
  auto* text = GetGameObject()->GetComponent<Text>();
  if (rt && text && m_Horizontal == FitMode::PreferredSize)
    rt->SetSizeWithCurrentAnchors(0, m_Width.Get(*text, 0.0f, &Text::PreferredWidth));
}

// Reads the object's width as it stands, so SetLayoutHorizontal has to come first when both axes
// are fitted.
void ContentSizeFitter::SetLayoutVertical() {
  auto* rt = GetGameObject()->GetComponent<RectTransform>();
  auto* text = GetGameObject()->GetComponent<Text>();
  // The height wraps at the text's width: measured again when that changes too.
  if (rt && text && m_Vertical == FitMode::PreferredSize)
    rt->SetSizeWithCurrentAnchors(
        1, m_Height.Get(*text, ComputeUISize(*GetGameObject()).x, &Text::PreferredHeight));
}

void ContentSizeFitter::LateUpdate() {
  auto* rt = GetGameObject()->GetComponent<RectTransform>();
  auto* text = GetGameObject()->GetComponent<Text>();
  if (!rt || !text || GetGameObject()->GetComponent<Canvas>()) {
    // A canvas is sized by its own rules, not inside its parent: the general way.
    SetLayoutHorizontal();
    SetLayoutVertical();
    return;
  }
  // One walk up the tree for both axes: the parent's size does not change with this object's.
  const Vector2 parent = rt->ParentSize();
  // The width goes first because SizeIn below reads it back. With both x anchors at 0.5 and a size
  // delta of 154, a parent 720 wide gives 720 * 0 + 154 = 154 as the wrapping width.
  if (m_Horizontal == FitMode::PreferredSize)
    rt->SetSizeWithCurrentAnchors(0, m_Width.Get(*text, 0.0f, &Text::PreferredWidth), parent);
  if (m_Vertical == FitMode::PreferredSize)
    rt->SetSizeWithCurrentAnchors(1, m_Height.Get(*text, rt->SizeIn(parent).x, &Text::PreferredHeight), parent);
}

// The caches need no reset here: the mode decides whether a measure is applied, not what it is.
void ContentSizeFitter::Deserialize(const nlohmann::json& j) {
  m_Horizontal = ParseFit(j, "horizontalFit", m_Horizontal);
  m_Vertical = ParseFit(j, "verticalFit", m_Vertical);
}

}  // namespace engine
