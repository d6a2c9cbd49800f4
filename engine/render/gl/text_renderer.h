#pragma once
// Text through SDL2_ttf: one open font per file and style, set to each pixel size as it is used;
// glyphs rasterised once into a shared atlas,
// and the layout of a Text widget (rich-text runs, wrapping, alignment, truncation, best fit) in
// canvas units. Every glyph of every text samples the atlas, so the painter draws runs of texts
// in one call.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/screen.h"
#include "engine/platform/gl_api.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Text;

struct TextPiece {
  Rect rect;               ///< in the text's own space (canvas units)
  Vector4 color{1.0f};
  int page = 0;            ///< atlas page
  Vector2 uv0{0.0f}, uv1{0.0f};  ///< atlas coordinates of rect's min and max corners
};

/// Glyph coverage (one byte a pixel) packed into square pages on the CPU; the GL side uploads a
/// page when it changed. No GL calls here.
class GlyphAtlas {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPages = 4;  ///< beyond this the atlas starts afresh at the next sweep

  struct Glyph {
    int page = -1;         ///< -1: nothing to draw (a space)
    int x = 0, y = 0, w = 0, h = 0;  ///< in the page, rows top first
    int left = 0;          ///< bitmap's left edge from the pen, pixels
    int top = 0;           ///< bitmap's top edge below the top of the font's line box, pixels
    int advance = 0;
    int right = 0;         ///< the ink's right edge from the pen, pixels
  };
  struct Page {
    std::vector<uint8_t> pixels;
    bool dirty = true;
    int shelfX = 1, shelfY = 1, shelfHeight = 0;
  };

  /// The glyph of `ch` in `font`, rasterised on first use; nullptr when the font can not draw it.
  /// `size` tells apart the sizes of one font object that is set to several (0 for one opened at a
  /// single size); the font must be set to it.
  const Glyph* Get(TTF_Font* font, uint32_t ch, int size = 0);
  std::vector<Page>& Pages() { return m_Pages; }
  const std::vector<Page>& Pages() const { return m_Pages; }
  void Clear();

 private:
  using Key = std::tuple<TTF_Font*, int, uint32_t>;
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return (std::hash<const void*>()(std::get<0>(k)) * 31u + static_cast<size_t>(std::get<1>(k))) * 1000003u +
             std::get<2>(k);
    }
  };
  bool Place(int w, int h, Glyph& g);
  std::unordered_map<Key, Glyph, KeyHash> m_Glyphs;
  std::vector<Page> m_Pages;
};

/// Where each glyph of `word` goes: pen positions in pixels from the left of the picture SDL_ttf
/// would draw the whole word into.
struct PlacedGlyph {
  const GlyphAtlas::Glyph* glyph = nullptr;
  int pen = 0;
};
/// `size` as for GlyphAtlas::Get.
std::vector<PlacedGlyph> PlaceWord(GlyphAtlas& atlas, TTF_Font* font, const std::string& word, int size = 0);

class TextRenderer {
 public:
  TextRenderer() = default;
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;
  ~TextRenderer();

  bool Init(const std::string& defaultFont, std::string* error);
  /// Lays out `text` inside `rect` (its own space) at `pixelsPerUnit` and appends what to draw.
  void Layout(const Text& text, const Rect& rect, float pixelsPerUnit, const Vector4& color,
              std::vector<TextPiece>& out, int64_t frame);
  /// Size of the laid out text in canvas units at scale 1, wrapped at `width` (<= 0: no wrapping).
  Vector2 Measure(const Text& text, float width);
  /// Starts the atlas afresh when it grew past its limit.
  void Sweep(int64_t frame);
  /// GPU memory held by text pictures.
  size_t Bytes() const;
  /// The texture of an atlas page, uploaded first when glyphs were added to it.
  GLuint PageTexture(int page);

 private:
  /// One size of an open font: what a word is measured and drawn with.
  struct SizedFont {
    TTF_Font* font = nullptr;  ///< shared by every size of its file and style
    int size = 0;
    int spaceWidth = 0, spaceHeight = 0, lineSkip = 0;
  };
  struct Word {
    std::string text;
    const SizedFont* font = nullptr;
    Vector4 color{1.0f};
    bool colored = false;
    bool newline = false;  ///< a line break before this word
    bool spaceBefore = false;
    float width = 0, height = 0, space = 0, lineSkip = 0;  // canvas units
  };
  struct Line {
    std::vector<size_t> words;
    float width = 0, height = 0;
  };
  /// A word in one sized font, what its size and its placed glyphs are kept under. Looked up by a
  /// view of the word, so finding a word kept from an earlier frame copies nothing.
  struct WordKey {
    const SizedFont* font = nullptr;
    std::string text;
  };
  struct WordKeyView {
    const SizedFont* font = nullptr;
    std::string_view text;
  };
  struct WordKeyHash {
    using is_transparent = void;
    size_t operator()(const WordKeyView& k) const noexcept {
      return std::hash<std::string_view>()(k.text) * 31u + std::hash<const void*>()(k.font);
    }
    size_t operator()(const WordKey& k) const noexcept { return (*this)(WordKeyView{k.font, k.text}); }
  };
  struct WordKeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
      return a.font == b.font && std::string_view(a.text) == std::string_view(b.text);
    }
  };

  const SizedFont* Font(const std::string& path, int pixelSize, int style);
  /// Sets the shared font to the size of `f` (SDL_ttf empties its own glyph cache on a change).
  void Use(const SizedFont& f);
  /// The pixel size of `word` in `f`, kept for the next frames.
  std::pair<int, int> SizeOf(const SizedFont& f, const std::string& word);
  std::vector<Word> Words(const Text& text, int baseSize, float pixelsPerUnit);
  std::vector<Line> Wrap(std::vector<Word>& words, float width, bool wrap);
  static float HeightOf(const std::vector<Line>& lines, float lineSpacing);
  int BestFitSize(const Text& text, const Rect& rect, float pixelsPerUnit);
  void AddWordPieces(const Word& w, float x, float boxTop, float pixelsPerUnit, const Vector4& color,
                     std::vector<TextPiece>& out);
  /// The glyphs of a word where they go, kept for the next frames.
  const std::vector<PlacedGlyph>& Placed(const Word& w);

  std::string m_DefaultFont;
  std::map<std::pair<std::string, int>, TTF_Font*> m_Open;  ///< by path and style; null: can not be opened
  /// Orders (path, size, style) keys whether the path is a string or a view of one, so that a look-up
  /// copies no path (tuples of the two types do not compare with every standard library).
  struct FontKeyLess {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      const std::string_view pa = std::get<0>(a), pb = std::get<0>(b);
      if (pa != pb) return pa < pb;
      if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
      return std::get<2>(a) < std::get<2>(b);
    }
  };
  std::map<std::tuple<std::string, int, int>, std::unique_ptr<SizedFont>, FontKeyLess> m_Fonts;
  GlyphAtlas m_Atlas;
  std::unordered_map<WordKey, std::vector<PlacedGlyph>, WordKeyHash, WordKeyEqual> m_Placed;
  std::unordered_map<WordKey, std::pair<int, int>, WordKeyHash, WordKeyEqual> m_WordSizes;
  std::unordered_map<TTF_Font*, int> m_SetSize;  ///< the size each open font is set to
  std::vector<GLuint> m_PageTextures;
  std::map<std::string, bool> m_BadFonts;
  bool m_TtfStarted = false;
};

}  // namespace engine
