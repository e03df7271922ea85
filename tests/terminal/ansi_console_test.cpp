// The local console's ANSI interpreter against golden screens: byte
// sequences in, the cells, attributes and cursor that the sysop sees out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video.h"
#include "terminal/ansi_console.h"

namespace wn {
namespace {

using platform::Screen;

// A screen set up as the door runs it: output window rows 1..23, the
// status line below it.
struct Console {
  // The interpreter gets this screen by reference on each write, so cells, cursor and attribute
  // carry over from one write to the next within a Console.
  Screen screen;
  AnsiConsole con;
  // Nothing here resets the flag, so it covers all the writes of a case. The table expects true
  // even for ESC[0D, which leaves the cursor where it was, but false for a save alone.
  bool moved = false;
  Console() {
    screen.set_window(1, 23);
    // Rows 24 and 25 lie below the window; filling them with '=' makes any scroll or clear that
    // leaks out of the window show up in the checks.
    for (int c = 1; c <= 80; ++c) {
      screen.put_cell(c, 24, {'=', 0x70});
      screen.put_cell(c, 25, {'=', 0x70});
    }
  }
  void write(std::string_view s) { ansi_console_write(con, screen, s, moved); }
};

// One golden case, filled in by position, so the order of the fields is the order of the values in
// the table.
struct GoldenCase {
  const char* name;
  // Each string is passed as a write of its own, so a case can break a sequence between two
  // writes.
  std::vector<std::string> writes;
  // Expected rows (trimmed text) from row 1; rows not listed are blank.
  std::vector<std::string> rows;
  int column, row;
  // PC text attribute: foreground in the low three bits, 0x08 bright, background in bits 4 to 6,
  // 0x80 blink. Bright yellow on blue is 0x0E + 0x10 = 0x1E.
  uint8_t attribute;
  bool moved;
};

// Columns and rows count from 1, and the cursor stands after the last character written. In
// "cursor moves", 10;10 goes up 3 to row 7, left 2 to column 8, down 5 to row 12 and right 4 to
// column 12, where M leaves the cursor at 13. In "parameters wrap at 256", 286 becomes 30, and
// column 1 + 30 is 31.
const GoldenCase kGolden[] = {
    {"plain text and line ends", {"Hello\r\nWorld"}, {"Hello", "World"}, 6, 2, 0x07, false},
    {"backspace stops at column 1", {"ab\b\bX\b\b\bY"}, {"Yb"}, 2, 1, 0x07, false},
    {"form feed and tab are glyphs", {"\f\t"}, {"\x0c\x09"}, 3, 1, 0x07, false},
    {"position: row then column",
     {"\x1b[5;10HX"},
     {"", "", "", "", "         X"},
     11,
     5,
     0x07,
     true},
    {"f positions like H", {"\x1b[3;2fZ"}, {"", "", " Z"}, 3, 3, 0x07, true},
    {"empty parameters keep their preset 1", {"abc\x1b[;4HQ"}, {"abcQ"}, 5, 1, 0x07, true},
    {"no parameters: home", {"\r\n\r\nxyz\x1b[HA"}, {"A", "", "xyz"}, 2, 1, 0x07, true},
    {"row beyond the window stays in it",
     {"\x1b[40;1HE"},
     {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "E"},
     2,
     23,
     0x07,
     true},
    {"cursor moves",
     {"\x1b[10;10H\x1b[3A\x1b[2D\x1b[5B\x1b[4CM"},
     {"", "", "", "", "", "", "", "", "", "", "", "           M"},
     13,
     12,
     0x07,
     true},
    {"moves stop at the edges", {"\x1b[99A\x1b[99D\x1b[200C"}, {}, 80, 1, 0x07, true},
    {"parameter 0 moves nothing", {"ab\x1b[0D"}, {"ab"}, 3, 1, 0x07, true},
    {"parameters wrap at 256", {"\x1b[286C"}, {}, 31, 1, 0x07, true},
    {"save and restore", {"ab\x1b[s\r\n\r\ncd\x1b[uX"}, {"abX", "", "cd"}, 4, 1, 0x07, true},
    {"save alone is no move", {"\x1b[s"}, {}, 1, 1, 0x07, false},
    {"bright yellow on blue", {"\x1b[1;33;44mY"}, {"Y"}, 2, 1, 0x1E, false},
    {"colours keep what is not named", {"\x1b[31m\x1b[42m\x1b[1m"}, {}, 1, 1, 0x2C, false},
    {"0 resets bold, blink and colours", {"\x1b[1;5;31;44m\x1b[0;32m"}, {}, 1, 1, 0x02, false},
    {"blink", {"\x1b[5;37;40m"}, {}, 1, 1, 0x87, false},
    {"no parameters leave the attribute", {"\x1b[1;36m\x1b[m"}, {}, 1, 1, 0x0B, false},
    {"a lone ';' is parameter 1: bold", {"\x1b[;m"}, {}, 1, 1, 0x0F, false},
    {"an eleventh parameter is dropped", {"\x1b[0;0;0;0;0;0;0;0;0;0;31m"}, {}, 1, 1, 0x07, false},
    {"a tenth parameter counts", {"\x1b[0;0;0;0;0;0;0;0;0;31m"}, {}, 1, 1, 0x04, false},
    {"fifty parameters",
     {"\x1b[" +
      [] {
        std::string s;
        // Far more parameters than the ten that count; the surplus must neither spoil the red
        // (0x04) nor spill into the text before T.
        for (int i = 0; i < 50; ++i) s += "31;";
        return s;
      }() +
      "mT"},
     {"T"},
     2,
     1,
     0x04,
     false},
    {"unknown letters end the sequence", {"\x1b[5zok"}, {"ok"}, 3, 1, 0x07, false},
    {"other bytes inside a sequence are skipped", {"\x1b[\r\n?3Cq"}, {"   q"}, 5, 1, 0x07, true},
    {"a sequence split across writes",
     {"ab\x1b", "[", "1;3", "5mc", "d"},
     {"abcd"},
     5,
     1,
     0x0D,
     false},
    {"clear to end of line in the current colour",
     {"abcdef\x1b[3D\x1b[44m\x1b[K"},
     {"abc"},
     4,
     1,
     0x17,
     true},
};

// The screen a golden case leaves; without the picture its cells are blank.
void expect_golden(const Console& c, const GoldenCase& g, bool picture = true) {
  // Walks the whole window, not just the listed rows, so a stray character on a row the case
  // leaves out fails too.
  for (int r = 1; r <= 23; ++r) {
    std::string want = picture && static_cast<size_t>(r) <= g.rows.size()
                           ? g.rows[static_cast<size_t>(r - 1)]
                           : "";
    EXPECT_EQ(c.screen.row_trimmed(r), want) << "row " << r;
  }
  EXPECT_EQ(c.screen.cursor_column(), g.column);
  EXPECT_EQ(c.screen.cursor_row(), g.row);
  EXPECT_EQ(c.screen.attribute(), g.attribute);
  EXPECT_EQ(c.moved, g.moved);
  // Each case ends with its sequences complete; an interpreter still waiting for a letter would
  // swallow the next text.
  EXPECT_FALSE(c.con.in_sequence());
  if (picture) {
    EXPECT_EQ(c.screen.row_text(24), std::string(80, '='));
  }
}

TEST(AnsiConsole, GoldenScreens) {
  for (const GoldenCase& g : kGolden) {
    SCOPED_TRACE(g.name);
    // A fresh Console for each case keeps colour, cursor and saved position from leaking into the
    // next one.
    Console c;
    for (const std::string& w : g.writes) c.write(w);
    expect_golden(c, g);
  }
}

// A sequence that one write holds whole is read at once, one that a write
// ends inside byte by byte: both give the golden screen, wherever the
// writes split. Without its picture the screen keeps the same cursor and
// attribute, and blank cells.
TEST(AnsiConsole, GoldenScreensWhereverTheWritesSplitAndWithoutThePicture) {
  for (const GoldenCase& g : kGolden) {
    std::string all;
    for (const std::string& w : g.writes) all += w;
    // The cut runs from 0 to the full length inclusive, so the first or the second write is empty
    // at the ends, and an empty write must change nothing.
    for (size_t cut = 0; cut <= all.size(); ++cut) {
      for (bool picture : {true, false}) {
        SCOPED_TRACE(std::string(g.name) + ", split at " + std::to_string(cut) +
                     (picture ? "" : ", no picture"));
        Console c;
        // Set before the first write, so the whole case runs in the one mode.
        c.screen.keep_picture(picture);
        c.write(all.substr(0, cut));
        c.write(all.substr(cut));
        expect_golden(c, g, picture);
      }
    }
  }
}

TEST(AnsiConsole, TextTakesTheAttributeInForce) {
  Console c;
  // From 0x07, bold and red give 0x0C; the 0 then resets to 0x07 and blue background makes 0x17.
  // Cells already written keep their own attribute.
  c.write("a\x1b[1;31mb\x1b[0;44mc");
  EXPECT_EQ(c.screen.cell(1, 1), (platform::Cell{'a', 0x07}));
  EXPECT_EQ(c.screen.cell(2, 1), (platform::Cell{'b', 0x0C}));
  EXPECT_EQ(c.screen.cell(3, 1), (platform::Cell{'c', 0x17}));
}

TEST(AnsiConsole, ClearScreenClearsTheWindowOnly) {
  Console c;
  c.write("\x1b[10;10Hxx\x1b[44m\x1b[2J");
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(c.screen.row_text(r), std::string(80, ' '));
  // Cleared cells take the colour in force, grey on blue, which the blank text checked above
  // cannot show.
  EXPECT_EQ(c.screen.cell(80, 23).attr, 0x17);
  EXPECT_EQ(c.screen.row_text(25), std::string(80, '='));
  EXPECT_EQ(c.screen.cursor_column(), 1);
  EXPECT_EQ(c.screen.cursor_row(), 1);
}

TEST(AnsiConsole, ScrollsInsideTheWindowAndWrapsAtColumn80) {
  Console c;
  for (int i = 1; i <= 25; ++i) c.write("line " + std::to_string(i) + "\r\n");
  // 25 lines and the cursor on a fresh row: rows hold lines 4..25.
  EXPECT_EQ(c.screen.row_trimmed(1), "line 4");
  EXPECT_EQ(c.screen.row_trimmed(22), "line 25");
  EXPECT_EQ(c.screen.row_trimmed(23), "");
  EXPECT_EQ(c.screen.row_text(24), std::string(80, '='));
  // Starts on the empty row 23: the 80 w's fill it, and z needs a new row, so the window scrolls
  // and the w's end up on row 22.
  c.write(std::string(80, 'w') + "z");
  EXPECT_EQ(c.screen.row_text(22), std::string(80, 'w'));
  EXPECT_EQ(c.screen.row_trimmed(23), "z");
  EXPECT_EQ(c.screen.cursor_column(), 2);
}

TEST(AnsiConsole, MonochromeBackgroundClearsTheForeground) {
  Console c;
  c.con.monochrome = true;
  // The same sequence gives 0x1E in the golden table. Here the background clears the yellow but
  // leaves the bright bit: 0x10 + 0x08 = 0x18.
  c.write("\x1b[1;33;44m");
  EXPECT_EQ(c.screen.attribute(), 0x18);
}

TEST(AnsiConsole, UnterminatedSequenceIsKeptUntilItsLetter) {
  Console c;
  // The 12 and its ';' have to be kept in the interpreter between the writes, since the next write
  // brings only the second parameter and the letter.
  c.write("x\x1b[12;");
  EXPECT_TRUE(c.con.in_sequence());
  c.write("40Hy");  // 40 is out of the window: row 12 column 40
  EXPECT_EQ(c.screen.cell(40, 12).ch, 'y');
  EXPECT_EQ(c.screen.cell(1, 1).ch, 'x');
}

TEST(AnsiConsole, BellRingsAndLeavesNoMark) {
  Console c;
  // The escape \a is the bell byte alone and the b after it is text; "ab" side by side shows that
  // the bell took no cell.
  c.write("a\ab");
  EXPECT_EQ(c.screen.bell_count(), 1);
  EXPECT_EQ(c.screen.row_trimmed(1), "ab");
}

}  // namespace
}  // namespace wn
