#pragma once
// Text through SDL2_ttf: fonts by path and pixel size, one texture per word, and the layout of a
// Text widget (rich-text runs, wrapping, alignment, truncation, best fit) in canvas units.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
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
  GLuint texture = 0;
};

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
  /// Drops word textures unused for a while.
  void Sweep(int64_t frame);

 private:
  struct Word {
    std::string text;
    TTF_Font* font = nullptr;
    int pixelSize = 0;
    int style = 0;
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
  struct Glyphs {
    GLuint texture = 0;
    int width = 0, height = 0;
    int64_t lastUsed = 0;
  };

  TTF_Font* Font(const std::string& path, int pixelSize, int style);
  std::vector<Word> Words(const Text& text, int baseSize, float pixelsPerUnit);
  std::vector<Line> Wrap(std::vector<Word>& words, float width, bool wrap);
  const Glyphs* Texture(const Word& w, int64_t frame);

  std::string m_DefaultFont;
  std::map<std::tuple<std::string, int, int>, TTF_Font*> m_Fonts;
  std::unordered_map<std::string, Glyphs> m_Glyphs;
  std::map<std::string, bool> m_BadFonts;
  bool m_TtfStarted = false;
};

}  // namespace engine
