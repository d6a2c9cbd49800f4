#include "engine/render/gl/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/text.h"

namespace engine {

using namespace gl;

TextRenderer::~TextRenderer() {
  if (gl::Loaded())
    for (auto& [k, g] : m_Glyphs) DeleteTextures(1, &g.texture);
  // A font that failed to open stands in the table as the default font: close each font once.
  std::set<TTF_Font*> open;
  for (auto& [k, f] : m_Fonts)
    if (f) open.insert(f);
  for (TTF_Font* f : open) TTF_CloseFont(f);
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
  if (!Font(m_DefaultFont, 24, 0)) Log::Warning("The default font '{0}' can not be opened; texts stay blank.", defaultFont);
  return true;
}

TTF_Font* TextRenderer::Font(const std::string& pathIn, int pixelSize, int style) {
  std::string path = pathIn.empty() ? m_DefaultFont : pathIn;
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto key = std::make_tuple(path, pixelSize, style);
  auto it = m_Fonts.find(key);
  if (it != m_Fonts.end()) return it->second;
  std::string full = path == m_DefaultFont ? path : ObjectLoader::ResolvePath(path);
  TTF_Font* f = TTF_OpenFont(full.c_str(), pixelSize);
  if (!f) {
    if (!m_BadFonts[path]) Log::Error("Can not open font '{0}': {1}", path, TTF_GetError());
    m_BadFonts[path] = true;
    if (path != m_DefaultFont) {
      f = Font(m_DefaultFont, pixelSize, style);
      m_Fonts[key] = f;
      return f;
    }
  } else {
    TTF_SetFontStyle(f, style);
  }
  m_Fonts[key] = f;
  return f;
}

std::vector<TextRenderer::Word> TextRenderer::Words(const Text& text, int baseSize, float ppu) {
  std::vector<Word> words;
  bool pendingNewline = false, pendingSpace = false;
  for (const TextRun& run : text.Runs()) {
    int size = run.size ? *run.size : baseSize;
    int style = 0;
    FontStyle fs = text.GetFontStyle();
    if (run.bold || fs == FontStyle::Bold || fs == FontStyle::BoldAndItalic) style |= TTF_STYLE_BOLD;
    if (run.italic || fs == FontStyle::Italic || fs == FontStyle::BoldAndItalic) style |= TTF_STYLE_ITALIC;
    int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * ppu)));
    TTF_Font* font = Font(text.Font(), px, style);
    if (!font) continue;
    int spaceW = 0, spaceH = 0;
    TTF_SizeUTF8(font, " ", &spaceW, &spaceH);
    float skip = static_cast<float>(TTF_FontLineSkip(font)) / ppu;
    auto flush = [&](std::string& w) {
      if (w.empty()) return;
      Word word;
      word.text = w;
      word.font = font;
      word.pixelSize = px;
      word.style = style;
      word.colored = run.color.has_value();
      if (run.color) word.color = *run.color;
      word.newline = pendingNewline;
      word.spaceBefore = pendingSpace;
      int ww = 0, wh = 0;
      TTF_SizeUTF8(font, w.c_str(), &ww, &wh);
      word.width = static_cast<float>(ww) / ppu;
      word.height = static_cast<float>(wh) / ppu;
      word.space = static_cast<float>(spaceW) / ppu;
      word.lineSkip = skip;
      words.push_back(word);
      pendingNewline = pendingSpace = false;
      w.clear();
    };
    std::string current;
    for (char c : run.text) {
      if (c == '\n') {
        flush(current);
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

std::vector<TextRenderer::Line> TextRenderer::Wrap(std::vector<Word>& words, float width, bool wrap) {
  std::vector<Line> lines(1);
  for (size_t i = 0; i < words.size(); ++i) {
    Word& w = words[i];
    Line* line = &lines.back();
    float gap = (w.spaceBefore && !line->words.empty()) ? w.space : 0.0f;
    bool breakHere = w.newline ||
                     (wrap && width > 0 && !line->words.empty() && line->width + gap + w.width > width + 0.01f);
    if (breakHere) {
      lines.emplace_back();
      line = &lines.back();
      gap = 0;
    }
    line->words.push_back(i);
    line->width += gap + w.width;
    line->height = std::max(line->height, w.lineSkip);
  }
  for (auto& l : lines)
    if (l.height == 0 && !words.empty()) l.height = words[0].lineSkip;
  return lines;
}

const TextRenderer::Glyphs* TextRenderer::Texture(const Word& w, int64_t frame) {
  if (w.text.empty() || !w.font) return nullptr;
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(w.font)) + "|" + w.text;
  auto it = m_Glyphs.find(key);
  if (it != m_Glyphs.end()) {
    it->second.lastUsed = frame;
    return &it->second;
  }
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = TTF_RenderUTF8_Blended(w.font, w.text.c_str(), white);
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return nullptr;
  Glyphs g;
  g.width = rgba->w;
  g.height = rgba->h;
  g.lastUsed = frame;
  GenTextures(1, &g.texture);
  BindTexture(GL_TEXTURE_2D, g.texture);
  PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Rows arrive top first; the painter flips v.
  std::vector<uint8_t> packed(static_cast<size_t>(g.width) * static_cast<size_t>(g.height) * 4);
  for (int y = 0; y < g.height; ++y)
    std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                static_cast<size_t>(g.width) * 4, packed.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width) * 4);
  SDL_FreeSurface(rgba);
  TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.width, g.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, packed.data());
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return &(m_Glyphs[key] = g);
}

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

void TextRenderer::Layout(const Text& text, const Rect& rect, float ppu, const Vector4& color,
                          std::vector<TextPiece>& out, int64_t frame) {
  bool wrap = text.HorizontalOverflow() == HorizontalWrapMode::Wrap;
  int size = text.FontSize();
  std::vector<Word> words;
  std::vector<Line> lines;
  auto build = [&](int s) {
    words = Words(text, s, ppu);
    lines = Wrap(words, rect.width, wrap);
  };
  auto heightOf = [&] {
    float h = 0;
    for (const auto& l : lines) h += l.height * text.LineSpacing();
    return h;
  };
  auto fits = [&] {
    if (heightOf() > rect.height + 0.01f) return false;
    if (!wrap)
      for (const auto& l : lines)
        if (l.width > rect.width + 0.01f) return false;
    return true;
  };
  if (text.ResizeTextForBestFit()) {
    // The largest size within the limits that fits, by bisection.
    int lo = text.ResizeTextMinSize(), hi = std::max(lo, text.ResizeTextMaxSize());
    while (lo < hi) {
      int mid = (lo + hi + 1) / 2;
      build(mid);
      if (fits()) lo = mid;
      else hi = mid - 1;
    }
    size = lo;
  }
  build(size);
  if (words.empty()) return;

  // Truncate drops the lines that do not fit whole (the first line always stays).
  if (text.VerticalOverflow() == VerticalWrapMode::Truncate) {
    float h = 0;
    size_t keep = 0;
    for (; keep < lines.size(); ++keep) {
      h += lines[keep].height * text.LineSpacing();
      if (h > rect.height + 0.01f && keep > 0) break;
    }
    lines.resize(keep);
  }
  float total = heightOf();
  TextAnchor a = text.Alignment();
  int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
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
      if (!first && w.spaceBefore) x += w.space;
      first = false;
      if (const Glyphs* g = Texture(w, frame)) {
        TextPiece p;
        float gw = static_cast<float>(g->width) / ppu, gh = static_cast<float>(g->height) / ppu;
        p.rect = {x, baseY + (line.height - gh), gw, gh};
        p.color = w.colored ? Vector4(Vector3(w.color), w.color.a * color.a) : color;
        p.texture = g->texture;
        out.push_back(p);
      }
      x += w.width;
    }
    y -= lh;
  }
}

void TextRenderer::Sweep(int64_t frame) {
  for (auto it = m_Glyphs.begin(); it != m_Glyphs.end();) {
    if (frame - it->second.lastUsed > 300) {
      DeleteTextures(1, &it->second.texture);
      it = m_Glyphs.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
