#pragma once
// The four stat-screen designs: each an ANSI picture that prints labels, and
// a table of the values placed beside those labels by cursor positioning.
//
// Rows count on the caller's 80x24 screen once the picture has scrolled;
// the local screen's window is one row shorter, so each value stands there
// one row higher, in the same column.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wn {

// One placed value: an "@X" colour code and one macro.
struct StatField {
  uint8_t row;
  uint8_t column;
  std::string_view text;
  uint8_t local_row() const { return static_cast<uint8_t>(row - 1); }
};

struct StatDesign {
  // The picture: ANSI lines of code page 437, each sent with display_line.
  const std::vector<std::string>& artwork;
  std::span<const StatField> fields;
  // Designs 1, 2 and 4 begin their placements with a blank at row 3, column 4.
  bool opening_blank;
  // Designs 2 and 3 give the caller a chance to stop after the picture.
  bool check_after_artwork;
};

// The design numbered 1..4, or nullptr for any other number.
const StatDesign* stat_design(int number);

// --- how the pictures are kept in the source ---
//
// A picture is rows of glyphs (UTF-8, as they look) with, beneath each, a
// row of ink keys, one per glyph: a hexadecimal digit is that foreground on
// black, a blank is an empty cell, and any other key is looked up in the
// design's legend. Blank cells on black are skipped with cursor-forward and
// trailing ones dropped, so a line stays well within 255 bytes.
struct ArtRow {
  std::string_view glyphs;
  std::string_view inks;
};

struct Ink {
  char key;
  uint8_t attribute;  // PC text attribute: foreground + 16 * background
};

class AnsiArt {
 public:
  explicit AnsiArt(std::span<const Ink> legend) : legend_(legend) {}
  // One line of ANSI text; the colour carries over from the line before.
  std::string line(const ArtRow& row);
  // Text not made here came in between: the next line sets its colour afresh.
  void forget() { known_ = false; }

 private:
  uint8_t attribute_of(char key) const;
  void set_colour(std::string& out, uint8_t want);

  std::span<const Ink> legend_;
  bool known_ = false;
  uint8_t current_ = 0x07;
};

}  // namespace wn
