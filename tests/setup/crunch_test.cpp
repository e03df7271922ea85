/*
 * Decodes packed picture streams into text video memory and checks single cells of the result. The
 * first tests use short hand-made streams to pin down the control bytes: colours, blink, new row,
 * blank runs and character runs. The later ones decode the real title banner and header menu and
 * check their size, extent and landmarks. Each test draws on a freshly filled Video, so leftovers
 * of another picture cannot hide a missing write.
 */
#include "setup/crunch.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "setup/pictures.h"

namespace wn::setup {
namespace {

// 80x25 cells of text video memory, pre-filled so untouched cells show.
struct Video {
  // Two bytes a cell, the character and then its attribute: 80 * 25 * 2 = 4000.
  std::array<uint8_t, 4000> bytes;
  Video() {
    for (size_t i = 0; i < bytes.size(); i += 2) bytes[i] = '.', bytes[i + 1] = 0x5A;
  }
  uint8_t ch(int column, int row) const { return bytes[at(column, row)]; }
  uint8_t attr(int column, int row) const { return bytes[at(column, row) + 1]; }
  // Either byte differing from the fill is enough, so a blank drawn in another colour counts as
  // touched.
  bool touched(int column, int row) const {
    return ch(column, row) != '.' || attr(column, row) != 0x5A;
  }
  // Columns and rows count from 1. Column 1 of row 2 gives (80 + 1 - 1) * 2 = 160, the first byte
  // after row 1.
  static size_t at(int column, int row) {
    return static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
  }
};

void decode(Video& v, std::vector<uint8_t> src) { uncrunch_screen(src, v.bytes, 0, src.size()); }

TEST(UncrunchScreen, ColourThenTextThenNewRowAndBlankRun) {
  Video v;
  // 0x0F sets the colour, 0x41 draws A, 0x18 moves to the start of row 2, and 0x19 with operand 2
  // draws 2 + 1 = 3 blanks.
  decode(v, {0x0F, 0x41, 0x18, 0x19, 0x02});
  EXPECT_EQ(v.ch(1, 1), 'A');
  EXPECT_EQ(v.attr(1, 1), 0x0F);
  for (int col = 1; col <= 3; ++col) {
    EXPECT_EQ(v.ch(col, 2), ' ') << col;
    EXPECT_EQ(v.attr(col, 2), 0x0F) << col;
  }
  EXPECT_FALSE(v.touched(2, 1));
  EXPECT_FALSE(v.touched(4, 2));
}

TEST(UncrunchScreen, AttributeStartsBlackOnBlackOnEveryCall) {
  Video v;
  decode(v, {0x0E, 0x5A});  // a first call leaves yellow behind ...
  decode(v, {0x41, 0x42});  // ... which the next call must not inherit
  EXPECT_EQ(v.ch(1, 1), 'A');
  EXPECT_EQ(v.ch(2, 1), 'B');
  EXPECT_EQ(v.attr(1, 1), 0x00);
  EXPECT_EQ(v.attr(2, 1), 0x00);
}

TEST(UncrunchScreen, BlinkToggleAndBackgroundKeepTheOtherBits) {
  struct Case {
    const char* name;
    std::vector<uint8_t> src;
    uint8_t attr;
  };
  // 0x1B flips bit 7 and 0x14 sets background 4, so the second case goes 0x0C, 0x8C, 0xCC. The
  // third goes 0x80, 0xA0, 0xAE.
  const Case cases[] = {
      {"blink twice is no blink", {0x0C, 0x1B, 0x1B, 'x'}, 0x0C},
      {"background keeps blink", {0x0C, 0x1B, 0x14, 'x'}, 0xCC},
      {"foreground keeps blink and background", {0x1B, 0x12, 0x0E, 'x'}, 0xAE},
      {"codes 28 to 31 are ignored", {0x09, 0x1C, 0x1D, 0x1E, 0x1F, 'x'}, 0x09},
  };
  for (const Case& c : cases) {
    Video v;
    decode(v, c.src);
    EXPECT_EQ(v.ch(1, 1), 'x') << c.name;
    EXPECT_EQ(v.attr(1, 1), c.attr) << c.name;
    EXPECT_FALSE(v.touched(2, 1)) << c.name;
  }
}

TEST(UncrunchScreen, CharacterRunsAndTheirLimits) {
  Video v;
  decode(v, {0x07, 0x1A, 0x00, 0xDB, 0x18, 0x1A, 0x03, 0xC4});
  EXPECT_EQ(v.ch(1, 1), 0xDB);  // n = 0: one cell
  EXPECT_FALSE(v.touched(2, 1));
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(v.ch(col, 2), 0xC4);
  EXPECT_FALSE(v.touched(5, 2));

  // Operands beyond the length end the decoding; the length counts them.
  Video cut;
  std::vector<uint8_t> src = {0x07, 'a', 0x1A, 0x05, 'z', 'b'};
  // Length 4 stops after the run's count, leaving its character 'z' outside. The run is dropped
  // whole, although the vector itself holds more bytes.
  uncrunch_screen(src, cut.bytes, 0, 4);
  EXPECT_EQ(cut.ch(1, 1), 'a');
  EXPECT_FALSE(cut.touched(2, 1));
}

TEST(UncrunchScreen, LongRowsRunOnAndTheEndOfMemoryIsKept) {
  Video v;
  decode(v, {0x07, 0x19, 79, 'x'});  // 80 blanks fill row 1
  EXPECT_EQ(v.ch(1, 2), 'x');

  // From the last cell, a run may not write past the memory it was given.
  std::array<uint8_t, 4 + 4000> guarded{};
  guarded.fill(0xEE);
  std::span<uint8_t> video(guarded.data(), 4000);
  std::vector<uint8_t> src = {0x07, 0x1A, 0xFF, '#'};
  // 3998 is the offset of the last cell. The run asks for 255 + 1 = 256 cells, of which one fits;
  // the 0xEE bytes behind the span would reveal a write beyond it.
  uncrunch_screen(src, video, 3998, src.size());
  EXPECT_EQ(guarded[3998], '#');
  EXPECT_EQ(guarded[4000], 0xEE);
}

// Which rows and columns a picture covers, and that it shows no
// black-on-black text.
struct Extent {
  int rows = 0;
  int columns = 0;
  bool invisible_text = false;
};
Extent extent_of(std::span<const uint8_t> picture) {
  Video v;
  uncrunch_screen(picture, v.bytes, 0, picture.size());
  Extent e;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      if (v.touched(col, row)) {
        e.rows = std::max(e.rows, row);
        e.columns = std::max(e.columns, col);
        // Any foreground equal to its background is flagged, not just black: 0x44 counts too. The
        // mask 7 leaves out the blink bit, so 0x88 is foreground 8 on background 0 and passes.
        if (v.ch(col, row) != ' ' && (v.attr(col, row) & 0x0F) == ((v.attr(col, row) >> 4) & 7))
          e.invisible_text = true;
      }
  return e;
}

TEST(Pictures, TitleBannerIsAFramedLineOfThreeRows) {
  auto banner = title_banner();
  EXPECT_EQ(banner.size(), 124u);
  Extent e = extent_of(banner);
  EXPECT_EQ(e.rows, 3);
  EXPECT_EQ(e.columns, 76);
  EXPECT_FALSE(e.invisible_text);
  Video v;
  uncrunch_screen(banner, v.bytes, 0, banner.size());
  // In code page 437 these are the four corners of a single-line box, and 0xB3 is its vertical
  // side.
  EXPECT_EQ(v.ch(1, 1), 0xDA);
  EXPECT_EQ(v.ch(76, 1), 0xBF);
  EXPECT_EQ(v.ch(1, 3), 0xC0);
  EXPECT_EQ(v.ch(76, 3), 0xD9);
  EXPECT_EQ(v.ch(1, 2), 0xB3);
  EXPECT_EQ(v.ch(76, 2), 0xB3);
}

TEST(Pictures, HeaderMenuFillsRowsTwoToFourteen) {
  auto menu = header_type_menu();
  EXPECT_EQ(menu.size(), 245u);
  Extent e = extent_of(menu);
  EXPECT_EQ(e.rows, 14);
  EXPECT_LE(e.columns, 80);
  EXPECT_FALSE(e.invisible_text);
  Video v;
  uncrunch_screen(menu, v.bytes, 0, menu.size());
  for (int col = 1; col <= 80; ++col) EXPECT_FALSE(v.touched(col, 1)) << col;
  // The boxed numbers down the left side.
  EXPECT_EQ(v.ch(3, 3), '1');
  EXPECT_EQ(v.ch(3, 6), '2');
  EXPECT_EQ(v.ch(3, 9), '3');
  EXPECT_EQ(v.ch(3, 13), '4');
}

}  // namespace
}  // namespace wn::setup
