// The wall screen and the "|" colour shorthand, as the caller receives them.

#include <gtest/gtest.h>

#include <string>

#include "common/cp437.h"
#include "door/door.h"
#include "door/wall.h"
#include "tests/support/memory_line.h"

namespace wn {
namespace {

// A bar takes at most two decimal digits, and their value is written as two hexadecimal digits: 31
// is 1 * 16 + 15, so "1F". Two decimal digits end at 99, or "63", so the result always fits. A bar
// with no digit after it is kept as text.
TEST(PipeCodes, TurnsBarDigitsIntoColourCodes) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"|9Hi |14there|", "@X09Hi @X0Ethere|"},  // a last bar without a digit stays
      {"|7", "@X07"},
      {"|15", "@X0F"},
      {"|31", "@X1F"},
      {"|99", "@X63"},
      {"|123", "@X0C3"},  // a third digit is text
      {"|05x", "@X05x"},
      {"||5", "|@X05"},
      {"a|b|", "a|b|"},
      {"|", "|"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pipe_codes(c.text), c.shown) << c.text;
}

// Each two-character code grows to four. The limit counts characters, not codes: 63 whole codes
// fill 252, and the last three places hold the start of the next.
TEST(PipeCodes, CutsTheGrownTextAt255) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "|1";  // 240 characters, 480 once expanded
  std::string shown = pipe_codes(text);
  ASSERT_EQ(shown.size(), 255u);
  EXPECT_EQ(shown.substr(0, 8), "@X01@X01");
  EXPECT_EQ(shown.substr(252), "@X0");
}

// Small values keep their leading zero, and 255 is the largest that two digits can hold.
TEST(HexPair, UpperCaseDigits) {
  EXPECT_EQ(hex_pair(0), "00");
  EXPECT_EQ(hex_pair(10), "0A");
  EXPECT_EQ(hex_pair(99), "63");
  EXPECT_EQ(hex_pair(255), "FF");
}

// Joins a door to an in-memory line, so each test can compare the very bytes sent to a remote
// caller.
class WallScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    line.attach(d, /*via_bios=*/true);
    d.host.local_connection = false;
  }
  // Fills the wall table directly, without a file. The count restarts at 0, so an empty list
  // leaves an empty wall; the notes given must fit the table.
  void hold(std::initializer_list<const char*> notes) {
    d.app.wall_count = 0;
    for (const char* n : notes) d.app.wall[static_cast<size_t>(d.app.wall_count++)] = n;
  }
  std::string shown() { return line.take_sent(); }

  test::MemoryLine line;  // before the door, which is built on it
  Door d{line};
};

// The whole output is compared, so both kinds of colour code must vanish from the notes and the
// board name must not appear.
TEST_F(WallScreen, WithoutGraphicsAPlainBoxAndNotesWithoutColour) {
  d.host.graphics_on = false;
  d.app.config.set_bbs_name("Sample");
  hold({"first |9note", "@X0Esecond"});
  display_wall(d);
  EXPECT_EQ(shown(), cp437("┌─────────────┐\r\n"
                           "│  WALLNOTES  │\r\n"
                           "└─────────────┘\r\n"
                           "\r\n"
                           " \"first note\" \r\n"
                           " \"second\" \r\n"));
}

TEST_F(WallScreen, AnEmptyWallAsksForANote) {
  d.host.graphics_on = false;
  hold({});
  display_wall(d);
  std::string out = shown();
  EXPECT_NE(out.find("\r\n\"There are no wallnotes... Write one NOW!\"\r\n"), std::string::npos)
      << out;
}

TEST_F(WallScreen, BarsAreAsWideAsTheNameLine) {
  d.host.graphics_on = true;
  d.app.config.set_bbs_name("0123456789");
  hold({"|9Hi |14there|"});
  display_wall(d);
  std::string out = shown();
  // The name line is 6 blanks, the 10-character name, 12 characters of " - Wallnotes" and 8
  // blanks: 36 in all.
  const std::string lower(36, '\xDC'), upper(36, '\xDF');
  EXPECT_NE(out.find(lower + "\r\n"), std::string::npos) << out;
  // Finding 36 blocks would also succeed inside a longer bar, so a run of 37 must be absent.
  EXPECT_EQ(out.find(lower + '\xDC'), std::string::npos);
  EXPECT_NE(out.find(upper + "\r\n"), std::string::npos);
  EXPECT_EQ(out.find(upper + '\xDF'), std::string::npos);
  EXPECT_NE(out.find("      0123456789 - Wallnotes        "), std::string::npos);
  // The note's own codes take effect: bright blue, then yellow.
  EXPECT_NE(out.find("\x1b[0;1;34mHi \x1b[0;1;33mthere|"), std::string::npos) << out;
}

// With 26 characters around it, a 255-character name would make a line of 281.
TEST_F(WallScreen, ALongestBoardNameStaysWithinTheLine) {
  d.host.graphics_on = true;
  d.app.config.set_bbs_name(std::string(255, 'B'));
  hold({"note"});
  display_wall(d);
  // Runs of 200 show that long pieces arrive without tying the test to the exact length of the
  // cut.
  std::string out = shown();
  // Each piece is cut where the pipeline cuts a line; the wall still follows.
  EXPECT_NE(out.find(std::string(200, '\xDC')), std::string::npos);
  EXPECT_NE(out.find(std::string(200, 'B')), std::string::npos);
  EXPECT_NE(out.find("note"), std::string::npos);
}

}  // namespace
}  // namespace wn
