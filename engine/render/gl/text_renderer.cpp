/*
 * Measures and lays out text with SDL_ttf and keeps its glyphs in an atlas of CPU pages mirrored
 * by GL textures. Words cuts the runs into measured words, Wrap deals them out to lines, and
 * Layout turns the lines into textured rectangles, taking glyph positions from PlaceWord and
 * GlyphAtlas::Get. One font object serves several pixel sizes, so Use must come before anything
 * that measures or rasterises with it. PageTexture belongs after Layout, because it uploads the
 * glyphs Layout added. Sweep makes the page numbers of earlier pieces stale, so it has to wait
 * until they are drawn.
 */
#include "engine/render/gl/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/content_file.h"
#include "engine/core/log.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/text.h"

namespace engine {

using namespace gl;

TextRenderer::~TextRenderer() {
  if (gl::Loaded() && !m_PageTextures.empty())
    DeleteTextures(static_cast<GLsizei>(m_PageTextures.size()), m_PageTextures.data());
  // Fonts close before TTF_Quit shuts the library down. Null entries stand for files that could
  // not be opened and own nothing.
  for (auto& [k, f] : m_Open)
    if (f) TTF_CloseFont(f);
  if (m_TtfStarted) TTF_Quit();
}

bool TextRenderer::Init(const std::string& defaultFont, std::string* error) {
  // TTF_Init counts its callers: each one that succeeded owes one TTF_Quit.
  if (TTF_Init() != 0) {
    if (error) *error = std::string("SDL_ttf: ") + TTF_GetError();
    return false;
  }
  m_TtfStarted = true;
  m_DefaultFont = defaultFont;
  // Opens the default font early, only to report a bad path at start-up. A failure here does not
  // fail Init.
  if (!Font(m_DefaultFont, 24, 0)) Log::Warning("The default font '{0}' can not be opened; texts stay blank.", defaultFont);
  return true;
}

// Remembers the size each font object was last set to, so consecutive words of one size cost a
// single lookup. Without the call, a word meant for 24 px would be measured at the 32 px left by
// the word before it.
void TextRenderer::Use(const SizedFont& f) {
  int& set = m_SetSize[f.font];
  if (set == f.size) return;
  TTF_SetFontSize(f.font, f.size);
  set = f.size;
}

// Looks for the exact size first, then for an open font object to share, and opens the file last.
// The result is null when neither the file nor the default font opens. Entries are held by pointer
// and are not removed while the renderer lives, which is why the word caches can use a SizedFont's
// address as part of their key.
const TextRenderer::SizedFont* TextRenderer::Font(const std::string& pathIn, int pixelSize, int style) {
  const std::string& path = pathIn.empty() ? m_DefaultFont : pathIn;
  // Sizes outside the range share the nearest entry: 600 is looked up, measured and drawn as 512.
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto key = std::make_tuple(std::string_view(path), pixelSize, style);
  auto it = m_Fonts.find(key);  // a size already made is found without copying its path
  if (it != m_Fonts.end()) return it->second.get();
  // One font object per file and style, whatever the sizes: each open font holds its own copy of
  // the face's tables and shaping data, about a megabyte.
  auto openKey = std::make_pair(path, style);
  auto open = m_Open.find(openKey);
  if (open == m_Open.end()) {
    std::string full = path == m_DefaultFont ? path : ObjectLoader::ResolvePath(path);
    // The font reads its file as it draws: the stream stays open with it and closes with it.
    std::string openError;
    SDL_RWops* rw = ContentFile::Open(full, &openError);
    // The 1 hands the stream over to SDL_ttf, which also closes it when the font fails to open.
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!f) {
      // A path can fail once for each style, but it is reported only the first time.
      if (!m_BadFonts[path]) Log::Error("Can not open font '{0}': {1}", path, rw ? TTF_GetError() : openError.c_str());
      m_BadFonts[path] = true;
    } else {
      TTF_SetFontStyle(f, style);
      m_SetSize[f] = pixelSize;
    }
    // The null of a failed open is stored as well, so later sizes of this file and style do not
    // touch the file again.
    open = m_Open.emplace(openKey, f).first;
  }
  std::unique_ptr<SizedFont> sized;
  if (open->second) {
    sized = std::make_unique<SizedFont>();
    sized->font = open->second;
    sized->size = pixelSize;
    // The shared object may still stand at another size, and the space width and line skip below
    // depend on it.
    Use(*sized);
    TTF_SizeUTF8(sized->font, " ", &sized->spaceWidth, &sized->spaceHeight);
    sized->lineSkip = TTF_FontLineSkip(sized->font);
  } else if (path != m_DefaultFont) {
    // The copy points at the default font's own TTF_Font, which m_Open still owns alone. The path
    // test above ends the recursion when the default font itself is the one that fails.
    if (const SizedFont* fallback = Font(m_DefaultFont, pixelSize, style)) sized = std::make_unique<SizedFont>(*fallback);
  }
  return m_Fonts.emplace(std::make_tuple(path, pixelSize, style), std::move(sized)).first->second.get();
}

std::pair<int, int> TextRenderer::SizeOf(const SizedFont& f, const std::string& word) {
  auto it = m_WordSizes.find(WordKeyView{&f, word});
  if (it != m_WordSizes.end()) return it->second;
  // Bounds the cache by dropping it whole. Sizes are returned by value, so no caller is left
  // holding a cleared entry.
  if (m_WordSizes.size() > 4096) m_WordSizes.clear();
  Use(f);
  int w = 0, h = 0;
  TTF_SizeUTF8(f.font, word.c_str(), &w, &h);
  return m_WordSizes.emplace(WordKey{&f, word}, std::make_pair(w, h)).first->second;
}

// Splits the runs at spaces, tabs, line breaks and run ends. Sizes are measured in whole pixels
// and divided by `ppu` to give canvas units: at 1.5 pixels a unit, a word 30 px wide is 20 units.
std::vector<TextRenderer::Word> TextRenderer::Words(const Text& text, int baseSize, float ppu) {
  std::vector<Word> words;
  // Both flags live outside the run loop, so a space or line break that ends one run still applies
  // to the first word of the next.
  bool pendingNewline = false, pendingSpace = false;
  for (const TextRun& run : text.Runs()) {
    int size = run.size ? *run.size : baseSize;
    int style = 0;
    FontStyle fs = text.GetFontStyle();
    if (run.bold || fs == FontStyle::Bold || fs == FontStyle::BoldAndItalic) style |= TTF_STYLE_BOLD;
    if (run.italic || fs == FontStyle::Italic || fs == FontStyle::BoldAndItalic) style |= TTF_STYLE_ITALIC;
    // Size 14 at 1.5 pixels a unit asks for a 21 px font. Very small scales stop at 1 px.
    int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * ppu)));
    const SizedFont* font = Font(text.Font(), px, style);
    if (!font) continue;
    const int spaceW = font->spaceWidth;
    float skip = static_cast<float>(font->lineSkip) / ppu;
    // Does nothing for an empty word, so a row of spaces only sets the flag again and counts as
    // one space.
    auto flush = [&](std::string& w) {
      if (w.empty()) return;
      Word word;
      word.text = w;
      word.font = font;
      word.colored = run.color.has_value();
      if (run.color) word.color = *run.color;
      word.newline = pendingNewline;
      word.spaceBefore = pendingSpace;
      const auto [ww, wh] = SizeOf(*font, w);
      word.width = static_cast<float>(ww) / ppu;
      word.height = static_cast<float>(wh) / ppu;
      word.space = static_cast<float>(spaceW) / ppu;
      word.lineSkip = skip;
      words.push_back(word);
      pendingNewline = pendingSpace = false;
      w.clear();
    };
    std::string current;
    // Going byte by byte is fine for UTF-8, as the separators are ASCII and can not occur inside a
    // longer sequence.
    for (char c : run.text) {
      if (c == '\n') {
        flush(current);
        // A break is only noted until the next word or break arrives. "a\n\nb" thus gives a, an
        // empty word and b on three lines, while a single break at the very end adds no line.
        if (pendingNewline) {
          // An empty line: an empty word keeps its height.
          Word empty;
          empty.font = font;
          empty.newline = true;
          empty.lineSkip = skip;
          empty.height = skip;
          words.push_back(empty);
        }
        pendingNewline = true;
        pendingSpace = false;
      } else if (c == ' ' || c == '\t') {
        flush(current);
        pendingSpace = true;
      } else {
        current += c;
      }
    }
    flush(current);
  }
  return words;
}

// Lines hold indices into `words`, so that vector must stay unchanged while the lines are in use.
// There is at least one line, even for no words.
std::vector<TextRenderer::Line> TextRenderer::Wrap(std::vector<Word>& words, float width, bool wrap) {
  std::vector<Line> lines(1);
  for (size_t i = 0; i < words.size(); ++i) {
    Word& w = words[i];
    Line* line = &lines.back();
    float gap = (w.spaceBefore && !line->words.empty()) ? w.space : 0.0f;
    // With a width of 100 and a line of 80, a gap of 4 and a word of 20 come to 104 and break,
    // while a word of 16 still fits. The small tolerance absorbs rounding. A word wider than the
    // whole width stays on a line of its own, since an empty line is not broken for width.
    bool breakHere = w.newline ||
                     (wrap && width > 0 && !line->words.empty() && line->width + gap + w.width > width + 0.01f);
    if (breakHere) {
      lines.emplace_back();
      // Adding a line may move the vector's storage, so the pointer is fetched again. The space at
      // a break is not counted in the new line.
      line = &lines.back();
      gap = 0;
    }
    line->words.push_back(i);
    line->width += gap + w.width;
    line->height = std::max(line->height, w.lineSkip);
  }
  // Text that starts with a line break leaves its first line without words. It takes the first
  // word's line skip, so the blank line keeps its height.
  for (auto& l : lines)
    if (l.height == 0 && !words.empty()) l.height = words[0].lineSkip;
  return lines;
}

// Works at one pixel a unit and with the plain font size, even for a text set to best fit. A text
// without words measures zero by zero.
Vector2 TextRenderer::Measure(const Text& text, float width) {
  auto words = Words(text, text.FontSize(), 1.0f);
  auto lines = Wrap(words, width, width > 0 && text.HorizontalOverflow() == HorizontalWrapMode::Wrap);
  Vector2 size(0.0f);
  for (const auto& l : lines) {
    size.x = std::max(size.x, l.width);
    size.y += l.height * text.LineSpacing();
  }
  return size;
}

float TextRenderer::HeightOf(const std::vector<Line>& lines, float lineSpacing) {
  float h = 0;
  for (const auto& l : lines) h += l.height * lineSpacing;
  return h;
}

// The largest size within the text's limits that fits the rectangle, by bisection.
int TextRenderer::BestFitSize(const Text& text, const Rect& rect, float ppu) {
  bool wrap = text.HorizontalOverflow() == HorizontalWrapMode::Wrap;
  // When wrapping, only the height decides. Without it, each line must also stay within the
  // rectangle's width.
  auto fits = [&](int s) {
    std::vector<Word> words = Words(text, s, ppu);
    std::vector<Line> lines = Wrap(words, rect.width, wrap);
    if (HeightOf(lines, text.LineSpacing()) > rect.height + 0.01f) return false;
    if (!wrap)
      for (const auto& l : lines)
        if (l.width > rect.width + 0.01f) return false;
    return true;
  };
  // The minimum is returned untested when nothing larger fits, so the result may still overflow. A
  // maximum below the minimum is raised to it.
  int lo = text.ResizeTextMinSize(), hi = std::max(lo, text.ResizeTextMaxSize());
  while (lo < hi) {
    // Rounds up so that each step shrinks the range: with 10 and 11 left it tries 11. Rounding
    // down would try 10, and a fit would leave the range as it was for ever.
    int mid = (lo + hi + 1) / 2;
    if (fits(mid)) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// The glyphs of one word with its pen at x; boxTop is the top of the font's line box, where each
// glyph's bitmap is measured from.
void TextRenderer::AddWordPieces(const Word& w, float x, float boxTop, float ppu, const Vector4& color,
                                 std::vector<TextPiece>& out) {
  const float pageSize = static_cast<float>(GlyphAtlas::kPageSize);
  // A run's own colour replaces the text's colour but still fades with it: alpha 0.5 in a text at
  // 0.5 gives 0.25.
  const Vector4 c = w.colored ? Vector4(Vector3(w.color), w.color.a * color.a) : color;
  for (const PlacedGlyph& pg : Placed(w)) {
    const GlyphAtlas::Glyph& g = *pg.glyph;
    // Blank glyphs make no rectangle. The glyphs after them keep their place, because each pen
    // position is stored on its own.
    if (g.page < 0) continue;
    TextPiece p;
    const float gw = static_cast<float>(g.w) / ppu, gh = static_cast<float>(g.h) / ppu;
    // Canvas y grows upwards while the glyph's offset runs down from the box top. With the box top
    // at 100, an offset of 4 and a height of 10 at one pixel a unit, the rectangle's bottom lies
    // at 86.
    p.rect = {x + static_cast<float>(pg.pen + g.left) / ppu, boxTop - static_cast<float>(g.top) / ppu - gh, gw, gh};
    p.color = c;
    p.page = g.page;
    // Page rows are stored top first: the rectangle's bottom samples the glyph's last row.
    p.uv0 = {static_cast<float>(g.x) / pageSize, static_cast<float>(g.y + g.h) / pageSize};
    p.uv1 = {static_cast<float>(g.x + g.w) / pageSize, static_cast<float>(g.y) / pageSize};
    out.push_back(p);
  }
}

void TextRenderer::Layout(const Text& text, const Rect& rect, float ppu, const Vector4& color,
                          std::vector<TextPiece>& out, int64_t) {
  bool wrap = text.HorizontalOverflow() == HorizontalWrapMode::Wrap;
  int size = text.ResizeTextForBestFit() ? BestFitSize(text, rect, ppu) : text.FontSize();
  std::vector<Word> words = Words(text, size, ppu);
  std::vector<Line> lines = Wrap(words, rect.width, wrap);
  if (words.empty()) return;

  // Truncate drops the lines that do not fit whole (the first line always stays).
  if (text.VerticalOverflow() == VerticalWrapMode::Truncate) {
    float h = 0;
    size_t keep = 0;
    // In a rectangle 50 high with lines of 20 the sum reaches 60 at the third line, so two lines
    // are kept.
    for (; keep < lines.size(); ++keep) {
      h += lines[keep].height * text.LineSpacing();
      if (h > rect.height + 0.01f && keep > 0) break;
    }
    lines.resize(keep);
  }
  // Summed after the cut, so the alignment places only the lines that remain.
  float total = HeightOf(lines, text.LineSpacing());
  TextAnchor a = text.Alignment();
  // The anchors count along rows from the top left: value 5 is column 2, row 1, the middle right.
  int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
  // The top edge of the whole block. Centred in a rectangle from 0 to 100, a block 40 high starts
  // at 70 and ends at 30.
  float top = row == 0 ? rect.y + rect.height : row == 1 ? rect.y + (rect.height + total) * 0.5f : rect.y + total;
  float y = top;
  for (const auto& line : lines) {
    float lh = line.height * text.LineSpacing();
    float x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.width - line.width) * 0.5f : rect.x + rect.width - line.width;
    // Centre the glyph box of the font's line within the spaced line.
    float baseY = y - lh + (lh - line.height) * 0.5f;
    bool first = true;
    for (size_t wi : line.words) {
      const Word& w = words[wi];
      // A line's first word gets no leading space, which matches the width Wrap added up.
      if (!first && w.spaceBefore) x += w.space;
      first = false;
      if (!w.text.empty() && w.font) AddWordPieces(w, x, baseY + line.height, ppu, color, out);
      x += w.width;
    }
    y -= lh;
  }
}

void TextRenderer::Sweep(int64_t) {
  if (static_cast<int>(m_Atlas.Pages().size()) > GlyphAtlas::kMaxPages) {
    Log::Info("The glyph atlas grew to {0} pages; it starts afresh.", m_Atlas.Pages().size());
    m_Atlas.Clear();
    // Placed words point at glyphs inside the atlas, so they must go together with them. The word
    // sizes come from the fonts alone and stay.
    m_Placed.clear();
    // Textures are matched to pages by index. After five pages shrink to one, the last four
    // textures are deleted and the first is kept for reuse.
    if (gl::Loaded() && m_PageTextures.size() > m_Atlas.Pages().size()) {
      DeleteTextures(static_cast<GLsizei>(m_PageTextures.size() - m_Atlas.Pages().size()),
                     m_PageTextures.data() + m_Atlas.Pages().size());
      m_PageTextures.resize(m_Atlas.Pages().size());
    }
  }
}

// The reference holds until a later call empties the cache or Sweep runs, so finish with one word
// before asking for the next. The word's font must not be null.
const std::vector<PlacedGlyph>& TextRenderer::Placed(const Word& w) {
  auto it = m_Placed.find(WordKeyView{w.font, w.text});
  if (it != m_Placed.end()) return it->second;
  // Numbers that count up make new words every frame: start afresh now and then.
  if (m_Placed.size() > 4096) m_Placed.clear();
  Use(*w.font);
  return m_Placed.emplace(WordKey{w.font, w.text}, PlaceWord(m_Atlas, w.font->font, w.text, w.font->size)).first->second;
}

// Returns 0 for a page that does not exist, such as -1. Both creating and uploading change the
// texture binding, so a caller has to bind its own texture afterwards.
GLuint TextRenderer::PageTexture(int page) {
  auto& pages = m_Atlas.Pages();
  if (page < 0 || static_cast<size_t>(page) >= pages.size()) return 0;
  while (m_PageTextures.size() < pages.size()) {
    GLuint id = 0;
    GenTextures(1, &id);
    BindTexture(GL_TEXTURE_2D, id);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_PageTextures.push_back(id);
    // The new texture has no storage yet, so its page must be uploaded even if its pixels were not
    // touched since.
    pages[m_PageTextures.size() - 1].dirty = true;
  }
  GlyphAtlas::Page& p = pages[static_cast<size_t>(page)];
  GLuint id = m_PageTextures[static_cast<size_t>(page)];
  if (p.dirty) {
    BindTexture(GL_TEXTURE_2D, id);
    // Page rows are packed at one byte a pixel. The alignment goes back to 4, GL's default, for
    // later uploads. The whole page is sent, however little of it changed.
    PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    TexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               p.pixels.data());
    PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    p.dirty = false;
  }
  return id;
}

// ------------------------------------------------------------------ glyph atlas

void GlyphAtlas::Clear() {
  m_Glyphs.clear();
  // Pages stay allocated for reuse (their textures too), emptied.
  for (Page& p : m_Pages) {
    std::fill(p.pixels.begin(), p.pixels.end(), uint8_t{0});
    p.dirty = true;
    p.shelfX = p.shelfY = 1;
    p.shelfHeight = 0;
  }
  // Only the first page outlives the clearing, and the others free their pixels here.
  m_Pages.resize(std::min<size_t>(m_Pages.size(), 1));
}

bool GlyphAtlas::Place(int w, int h, Glyph& g) {
  // Shelves left to right, top to bottom, a pixel of empty space around each glyph (filtering).
  if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
  // The first try uses the last page, the second a fresh one. Earlier pages are not searched for
  // gaps. A glyph that passed the size check above fits on an empty page.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (m_Pages.empty() || attempt == 1) {
      Page p;
      p.pixels.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
      m_Pages.push_back(std::move(p));
    }
    Page& p = m_Pages.back();
    // With the shelf at 1020, a glyph 10 wide would need 1031 of 1024 pixels, so a new shelf opens
    // below the tallest glyph of this one.
    if (p.shelfX + w + 1 > kPageSize) {
      p.shelfY += p.shelfHeight + 1;
      p.shelfX = 1;
      p.shelfHeight = 0;
    }
    if (p.shelfY + h + 1 > kPageSize) continue;
    g.page = static_cast<int>(m_Pages.size() - 1);
    g.x = p.shelfX;
    g.y = p.shelfY;
    p.shelfX += w + 1;
    p.shelfHeight = std::max(p.shelfHeight, h);
    p.dirty = true;
    return true;
  }
  return false;
}

// The map does not move its elements as it grows, so the returned pointer stays valid until Clear.
// Style needs no place in the key, because the renderer opens a separate font object for each
// style.
const GlyphAtlas::Glyph* GlyphAtlas::Get(TTF_Font* font, uint32_t ch, int size) {
  const Key key{font, size, ch};
  auto it = m_Glyphs.find(key);
  if (it != m_Glyphs.end()) return &it->second;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, ch, &minx, &maxx, &miny, &maxy, &advance) != 0) return nullptr;
  Glyph g;
  g.advance = advance;
  g.right = maxx;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = TTF_RenderGlyph32_Blended(font, ch, white);
  // On a little-endian machine this format lies in memory as R, G, B, A, so alpha is the fourth
  // byte of each pixel. Rows are stepped by the pitch, which may exceed the width.
  SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  if (rgba) {
    // The picture holds the glyph as a one-letter word: its pen starts right of any overhang.
    const int origin = std::max(0, -minx);
    auto alpha = [&](int x, int y) {
      return static_cast<const uint8_t*>(rgba->pixels)[static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch) +
                                                       static_cast<size_t>(x) * 4 + 3];
    };
    // The bounds start inside out. A picture without ink leaves x1 at -1, fails the test below and
    // takes no room in the atlas.
    int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
    for (int y = 0; y < rgba->h; ++y)
      for (int x = 0; x < rgba->w; ++x)
        if (alpha(x, y)) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (x1 >= x0 && y1 >= y0 && Place(x1 - x0 + 1, y1 - y0 + 1, g)) {
      g.w = x1 - x0 + 1;
      g.h = y1 - y0 + 1;
      g.left = x0 - origin;
      g.top = y0;
      Page& p = m_Pages[static_cast<size_t>(g.page)];
      // Only alpha is kept, since the white of the picture says nothing. The text's colour comes
      // from the vertices.
      for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x)
          p.pixels[static_cast<size_t>(g.y + y) * kPageSize + static_cast<size_t>(g.x + x)] = alpha(x0 + x, y0 + y);
    } else {
      g.page = -1;
    }
    SDL_FreeSurface(rgba);
  }
  // Blank glyphs are kept too, with page -1 and their advance, so they are not rendered again.
  return &(m_Glyphs[key] = g);
}

namespace {

/// The next code point of UTF-8 `s` from `i` (advanced); U+FFFD for a broken sequence.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b = byte(i++);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the payload bits of the lead byte: five, four or three for one, two or three following
  // bytes. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
  uint32_t cp = b & (0x3Fu >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so the next call starts with it.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3Fu);
  }
  return cp;
}

}  // namespace

std::vector<PlacedGlyph> PlaceWord(GlyphAtlas& atlas, TTF_Font* font, const std::string& word, int size) {
  // Pen positions as the font's own shaping puts them (kerning pairs included): the width of
  // the word up to and with a glyph ends where that glyph ends, its advance or its ink, whichever
  // is farther. Positions are in the picture the whole word would be drawn into.
  std::vector<PlacedGlyph> out;
  for (size_t i = 0; i < word.size();) {
    uint32_t ch = NextCodePoint(word, i);
    const GlyphAtlas::Glyph* g = atlas.Get(font, ch, size);
    if (!g) continue;
    int width = 0, height = 0;
    if (TTF_SizeUTF8(font, word.substr(0, i).c_str(), &width, &height) != 0) continue;
    // If the word up to this glyph is 25 px wide and the glyph's advance is 9 with ink to 8, its
    // pen stands at 16.
    out.push_back({g, width - std::max(g->advance, g->right)});
  }
  return out;
}

size_t TextRenderer::Bytes() const {
  // One byte a pixel makes 1 MiB for each page texture. Pages that have no texture yet are not
  // counted.
  return m_PageTextures.size() * static_cast<size_t>(GlyphAtlas::kPageSize) * GlyphAtlas::kPageSize;
}

}  // namespace engine
