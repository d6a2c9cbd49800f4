#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/gl/text_renderer.h"

using engine::GlyphAtlas;

namespace {

class GlyphAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  void TearDown() override {
    for (TTF_Font* f : m_Fonts) TTF_CloseFont(f);
    TTF_Quit();
  }
  TTF_Font* Font(int size) {
    TTF_Font* f = TTF_OpenFont(QUELLAR_TEST_FONT, size);
    if (f) m_Fonts.push_back(f);
    return f;
  }
  std::vector<TTF_Font*> m_Fonts;
};

/// Coverage of SDL_ttf's own picture of `word` (what text looked like with one texture a word).
std::vector<int> WordCoverage(TTF_Font* font, const std::string& word, int& w, int& h) {
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, word.c_str(), SDL_Color{255, 255, 255, 255});
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  w = rgba->w;
  h = rgba->h;
  std::vector<int> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[static_cast<size_t>(y * w + x)] =
          static_cast<const uint8_t*>(rgba->pixels)[static_cast<size_t>(y * rgba->pitch + x * 4 + 3)];
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace

TEST_F(GlyphAtlasTest, WordsPutTogetherFromAtlasGlyphsLookLikeTheFontsOwnWordPictures) {
  // Kerning pairs (Ta, AV, Yo), descenders, a left overhang (j), digits, letters beyond ASCII.
  const std::vector<std::string> words = {"Target", "AVATAR", "Tap", "400m", "jumpy,", "You", "Größe", "x"};
  // A font opened at each size, and one font set to each size in turn with one atlas for all of
  // them, as the game keeps it (each size's glyphs must stay apart and be drawn at their size).
  TTF_Font* shared = Font(10);
  ASSERT_NE(shared, nullptr) << TTF_GetError();
  GlyphAtlas sharedAtlas;
  for (bool oneFont : {false, true}) {
    for (int size : {14, 56, 28, 14}) {
      TTF_Font* font = oneFont ? shared : Font(size);
      ASSERT_NE(font, nullptr) << TTF_GetError();
      if (oneFont) {
        ASSERT_EQ(TTF_SetFontSize(font, size), 0) << TTF_GetError();
      }
      GlyphAtlas ownAtlas;
      GlyphAtlas& atlas = oneFont ? sharedAtlas : ownAtlas;
      for (const std::string& word : words) {
        SCOPED_TRACE(word + " at " + std::to_string(size) + (oneFont ? " px, one font set to each size" : " px"));
        int w = 0, h = 0;
        const std::vector<int> expected = WordCoverage(font, word, w, h);
        // Composed as the painter blends quads: coverage over coverage.
        std::vector<double> got(expected.size(), 0.0);
        for (const engine::PlacedGlyph& pg : engine::PlaceWord(atlas, font, word, oneFont ? size : 0)) {
          const GlyphAtlas::Glyph& g = *pg.glyph;
          if (g.page < 0) continue;
          const auto& page = atlas.Pages()[static_cast<size_t>(g.page)];
          for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
              const int tx = pg.pen + g.left + x, ty = g.top + y;
              ASSERT_TRUE(tx >= 0 && tx < w && ty >= 0 && ty < h) << "a glyph falls outside the word at " << tx << "," << ty;
              double a = page.pixels[static_cast<size_t>(g.y + y) * GlyphAtlas::kPageSize + static_cast<size_t>(g.x + x)] / 255.0;
              double& d = got[static_cast<size_t>(ty * w + tx)];
              d = a + d * (1.0 - a);
            }
        }
        double diff = 0.0, ink = 0.0;
        for (size_t i = 0; i < expected.size(); ++i) {
          diff += std::fabs(got[i] - expected[i] / 255.0);
          ink += expected[i] / 255.0;
        }
        ASSERT_GT(ink, 0.0);
        // Overlapping neighbours blend a little differently; a shifted glyph would differ by most of its ink.
        EXPECT_LT(diff / ink, 0.08);
      }
    }
  }
}

TEST_F(GlyphAtlasTest, GlyphsArePackedApartAndAFullPageOpensAnother) {
  TTF_Font* small = Font(20);
  TTF_Font* big = Font(200);
  ASSERT_TRUE(small && big);
  GlyphAtlas atlas;
  std::vector<const GlyphAtlas::Glyph*> glyphs;
  for (TTF_Font* f : {small, big})
    for (uint32_t ch = 33; ch < 127; ++ch)
      if (const GlyphAtlas::Glyph* g = atlas.Get(f, ch)) glyphs.push_back(g);
  EXPECT_EQ(atlas.Get(small, 'A'), atlas.Get(small, 'A')) << "a glyph is rasterised once";
  EXPECT_GE(atlas.Pages().size(), 2u) << "94 glyphs of 200 px do not fit one page";
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const GlyphAtlas::Glyph& a = *glyphs[i];
    if (a.page < 0) continue;
    EXPECT_TRUE(a.x >= 1 && a.y >= 1 && a.x + a.w < GlyphAtlas::kPageSize && a.y + a.h < GlyphAtlas::kPageSize);
    for (size_t j = i + 1; j < glyphs.size(); ++j) {
      const GlyphAtlas::Glyph& b = *glyphs[j];
      if (b.page != a.page) continue;
      // At least one pixel of space between any two glyphs, so filtering never bleeds.
      bool apart = a.x + a.w < b.x || b.x + b.w < a.x || a.y + a.h < b.y || b.y + b.h < a.y;
      EXPECT_TRUE(apart) << i << " and " << j << " overlap";
    }
  }
  atlas.Clear();
  EXPECT_EQ(atlas.Pages().size(), 1u);
  EXPECT_TRUE(std::all_of(atlas.Pages()[0].pixels.begin(), atlas.Pages()[0].pixels.end(), [](uint8_t p) { return p == 0; }));
  const GlyphAtlas::Glyph* again = atlas.Get(small, 'A');
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->page, 0);
}
