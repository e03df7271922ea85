/*
 * Compares the stock and custom glyph sets, 256 characters of 16 row bytes each, and checks that
 * custom_glyph names exactly the codes in which they differ. Known code page 437 shapes then
 * confirm the order of the stock set.
 */
#include "setup/font_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wn::setup {
namespace {

// A glyph starts at code * 16, so 'A', code 65, takes bytes 1040 to 1055.
bool same_glyph(const GlyphSet& a, const GlyphSet& b, int code) {
  return std::equal(a.begin() + code * 16, a.begin() + code * 16 + 16, b.begin() + code * 16);
}

TEST(FontGlyphs, CustomSetRedrawsExactlyTheVisibleAsciiAnd232) {
  int differing = 0;
  for (int code = 0; code < 256; ++code) {
    bool same = same_glyph(stock_glyphs(), custom_glyphs(), code);
    EXPECT_EQ(same, !custom_glyph(code)) << code;
    differing += same ? 0 : 1;
  }
  // Codes 33 to 127 are 95; leaving out 64 and adding 232 gives 95 again.
  EXPECT_EQ(differing, 95);
  EXPECT_TRUE(custom_glyph(33) && custom_glyph(63) && custom_glyph(65) && custom_glyph(127) &&
              custom_glyph(232));
  EXPECT_FALSE(custom_glyph(32) || custom_glyph(64) || custom_glyph(128) || custom_glyph(231));
}

TEST(FontGlyphs, CustomStrokesOnlyAddPixels) {
  // Thick strokes keep the letter's shape: every stock pixel stays lit.
  for (int code = 0; code < 256; ++code)
    for (int r = 0; r < 16; ++r) {
      uint8_t stock = stock_glyphs()[static_cast<size_t>(code * 16 + r)];
      uint8_t custom = custom_glyphs()[static_cast<size_t>(code * 16 + r)];
      // Holds only if no stock bit is lost: a stock row 0x18 may become 0x3C but not 0x10.
      EXPECT_EQ(stock & custom, stock) << code << " row " << r;
    }
}

TEST(FontGlyphs, StockSetIsInCodePage437Order) {
  auto row = [](int code, int r) { return stock_glyphs()[static_cast<size_t>(code * 16 + r)]; };
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(row(0x20, r), 0x00) << r;                  // blank
    EXPECT_EQ(row(0xDB, r), 0xFF) << r;                  // full block
    EXPECT_EQ(row(0xDC, r), r >= 8 ? 0xFF : 0x00) << r;  // lower half block
  }
  int line_rows = 0;
  // Each comparison adds 0 or 1, so the sum counts the fully lit rows.
  for (int r = 0; r < 16; ++r) line_rows += row(0xC4, r) == 0xFF;  // one horizontal line
  EXPECT_EQ(line_rows, 1);
}

}  // namespace
}  // namespace wn::setup
