#pragma once
// A text drawn in the widget's rectangle. Rich text understands <b>..</b>, <i>..</i>,
// <color=#rrggbb[aa]>..</color> and <size=N>..</size>; unknown tags are drawn as written.
// Measuring needs the font: the renderer installs a measure function; headless runs estimate.
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

/// A piece of text with one style, from the rich text parser.
struct TextRun {
  std::string text;
  bool bold = false;
  bool italic = false;
  std::optional<Vector4> color;  ///< none: the text's colour
  std::optional<int> size;       ///< none: the text's font size
};

/// Splits rich text into runs. Tags that do not parse, or that are not closed, are kept as text.
std::vector<TextRun> ParseRichText(const std::string& text);

class Text : public Graphic {
 public:
  const std::string& GetText() const { return m_Text; }
  void SetText(std::string text) { Change(m_Text, std::move(text)); }
  /// Content path of a .ttf font; empty: the renderer's default font.
  const std::string& Font() const { return m_Font; }
  void SetFont(std::string path) { Change(m_Font, std::move(path)); }
  int FontSize() const { return m_FontSize; }
  void SetFontSize(int size) { Change(m_FontSize, size > 0 ? size : 1); }
  FontStyle GetFontStyle() const { return m_FontStyle; }
  void SetFontStyle(FontStyle s) { Change(m_FontStyle, s); }
  TextAnchor Alignment() const { return m_Alignment; }
  void SetAlignment(TextAnchor a) { m_Alignment = a; }
  HorizontalWrapMode HorizontalOverflow() const { return m_HorizontalOverflow; }
  void SetHorizontalOverflow(HorizontalWrapMode m) { Change(m_HorizontalOverflow, m); }
  VerticalWrapMode VerticalOverflow() const { return m_VerticalOverflow; }
  void SetVerticalOverflow(VerticalWrapMode m) { m_VerticalOverflow = m; }
  /// Multiplier of the font's line height.
  float LineSpacing() const { return m_LineSpacing; }
  void SetLineSpacing(float s) { Change(m_LineSpacing, s); }
  bool SupportRichText() const { return m_RichText; }
  void SetSupportRichText(bool v) { Change(m_RichText, v); }
  /// Best fit: the renderer shrinks the size between the two limits until the text fits.
  bool ResizeTextForBestFit() const { return m_BestFit; }
  void SetResizeTextForBestFit(bool v) { m_BestFit = v; }
  int ResizeTextMinSize() const { return m_MinSize; }
  int ResizeTextMaxSize() const { return m_MaxSize; }
  void SetResizeTextLimits(int minSize, int maxSize);

  /// Runs to draw (one plain run when rich text is off).
  std::vector<TextRun> Runs() const;
  /// Size of the laid out text in canvas units, wrapped at `width` (<= 0: no wrapping).
  Vector2 Measure(float width) const;
  /// Height the text needs inside its current width (for content-size fitters).
  float PreferredHeight() const;
  float PreferredWidth() const;

  /// The renderer's measure: (text, width) -> size in canvas units. Empty: a font-free estimate.
  using MeasureFunction = std::function<Vector2(const Text&, float width)>;
  static void SetMeasureFunction(MeasureFunction fn);

  /// Grows whenever something Measure reads may have changed: the text, font, size, style, wrapping,
  /// line spacing, rich text, or the measure function (a cache of measures keys on it and the Text).
  uint64_t MeasureRevision() const;

  void Deserialize(const nlohmann::json& data) override;

 private:
  static uint64_t NextRevision();
  template <typename T, typename V>
  void Change(T& field, V&& value) {
    if (field == value) return;
    field = std::forward<V>(value);
    m_Revision = NextRevision();
  }

  uint64_t m_Revision = NextRevision();
  std::string m_Text;
  std::string m_Font;
  int m_FontSize = 28;
  FontStyle m_FontStyle = FontStyle::Normal;
  TextAnchor m_Alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode m_VerticalOverflow = VerticalWrapMode::Truncate;
  float m_LineSpacing = 1.0f;
  bool m_RichText = true;
  bool m_BestFit = false;
  int m_MinSize = 10;
  int m_MaxSize = 40;
};

/// Resizes its object's RectTransform to the preferred size of the Text on it, on request or each LateUpdate.
/// The text is measured again only when it, or the width it wraps at, changed.
class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, PreferredSize };
  FitMode HorizontalFit() const { return m_Horizontal; }
  void SetHorizontalFit(FitMode m) { m_Horizontal = m; }
  FitMode VerticalFit() const { return m_Vertical; }
  void SetVerticalFit(FitMode m) { m_Vertical = m; }
  void SetLayoutHorizontal();
  void SetLayoutVertical();
  void LateUpdate() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  // The last measure and what it was measured from.
  struct Cache {
    const Text* text = nullptr;
    uint64_t revision = 0;
    float width = 0.0f;
    float value = 0.0f;
    bool valid = false;
    float Get(const Text& text, float width, float (Text::*measure)() const);
  };

  FitMode m_Horizontal = FitMode::Unconstrained;
  FitMode m_Vertical = FitMode::Unconstrained;
  Cache m_Width;
  Cache m_Height;
};

}  // namespace engine
