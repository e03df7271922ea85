// The stat prompt and the four stat-screen designs, as the caller and the
// sysop see them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/stat_screens.h"
#include "platform/video.h"
#include "terminal/ansi_console.h"
#include "terminal/macros.h"
#include "tests/door/screens_harness.h"

namespace wn::test {
namespace {

// Fixture for the stat prompt and the stat screens. It fills the door's host records with fixed
// caller data, so that what the macros draw on is known before a test runs. Tests queue the
// caller's keys first, then call the door, then read back what was sent, since the call runs to
// its end before the test goes on.
class StatScreenTest : public ScreensTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so nothing it puts into the door can overwrite the values below.
    ScreensTest::SetUp();
    Door& d = door();
    // The name goes into the raw record as a length-prefixed string, bounded by the field's
    // capacity. The tests expect it between the brackets of the conference line.
    put_pstring(d.host.conference.bytes, ConferenceRecord::kName, ConferenceRecord::kNameCapacity,
                "Main Board");
    d.host.caller_full_name = "JOHN Q. PUBLIC";
    d.host.pcb.node_text = "3";
    d.host.pcb.event_set = true;
    d.host.pcb.event_time = "04:30";
    UserRecord& u = d.host.user;
    u.set_data_phone("217-555-0199");
    u.set_home_phone("217-555-0100");
    // Dates are held as year, month, day with two digits each: 920930 is 30 September 1992.
    u.set_last_date_on("920930");
    u.set_last_time_on("19:05");
    u.set_expiry_date("931231");
    u.set_security_level(20);
    u.set_times_on(57);
    u.set_uploads(12);
    u.set_downloads(345);
  }

  // Milliseconds since midnight by the door's own clock, in steps of 10. 19:05:02.30 gives ((19 *
  // 60 + 5) * 60 + 2) * 1000 + 300 = 68702300. The count restarts at midnight, so a difference
  // holds only within one day.
  int64_t clock_ms() {
    platform::DosDateTime t = door().clock.now();
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.hundredths * 10;
  }

  // What a field's macro shows, without its colour.
  std::string value_of(std::string_view macro) {
    // Macros are expanded in place, hence the copy. The expected text comes from the same door
    // that drew the screen, so the design tests check where a value stands, not how it is worded.
    std::string s(macro);
    expand_macros(door(), s);
    return plain(s);
  }
};

// The characters of a screen row from a column on, as UTF-8.
std::string text_at(const platform::Screen& s, int row, int column, size_t length) {
  // Cutting comes before the conversion because a row holds one code page 437 byte per column,
  // while a character such as "·" takes two bytes in UTF-8. Columns count from 1, so column 41 is
  // index 40.
  return cp437_to_utf8(s.row_text(row).substr(static_cast<size_t>(column - 1), length));
}

// Either case of the letter skips the picture, but the conference line must still follow.
TEST_F(StatScreenTest, AnswerASkipsTheStatScreen) {
  for (const char* answer : {"A\r", "a\r"}) {
    SCOPED_TRACE(answer);
    caller().type(answer);
    int64_t before = clock_ms();
    stats_prompt(door());
    std::string bytes = received();
    EXPECT_NE(plain(bytes).find("Press [Return] to Continue or, [A] to advance past stats: "),
              std::string::npos);
    // A stat screen clears the display even when it has no picture, so no clear at all means that
    // none was begun.
    EXPECT_EQ(count_of(bytes, "\x1b[2J"), 0u);
    EXPECT_NE(plain(bytes).find("Conference [Main Board] has been joined.\r\n"), std::string::npos);
    // A moment for the line to settle before the door goes on.
    EXPECT_GE(clock_ms() - before, 300);
  }
}

// Design 1 is a valid choice here, so the missing graphics alone must keep the picture away.
TEST_F(StatScreenTest, WithoutGraphicsOnlyTheConferenceLine) {
  door().host.graphics_on = false;
  door().app.config.set_stats_design(1);
  caller().type("\r");
  stats_prompt(door());
  std::string bytes = received();
  EXPECT_EQ(count_of(bytes, "\x1b["), 0u);
  std::string text = plain(bytes);
  // Comparing from the word to the end of the text also proves that nothing follows the conference
  // line.
  EXPECT_EQ(text.substr(text.find("Conference")), "Conference [Main Board] has been joined.\r\n");
}

// Values on both sides of the range are tried. The key queued for each answers the closing prompt,
// which appears even without a picture.
TEST_F(StatScreenTest, ADesignOutsideOneToFourShowsOnlyTheClosingPrompt) {
  for (int16_t design : std::initializer_list<int16_t>{0, 6}) {
    SCOPED_TRACE(design);
    door().app.config.set_stats_design(design);
    caller().type("\r");
    show_stat_screen(door());
    std::string bytes = received();
    EXPECT_EQ(count_of(bytes, "\x1b[2J"), 2u);
    EXPECT_EQ(plain(bytes), "Press [Enter]:\r\n\r\n");
  }
}

TEST_F(StatScreenTest, EnterShowsTheScreenThenTheConferenceLine) {
  door().app.config.set_stats_design(1);
  // The first Enter answers the stat prompt, the second the closing prompt under the picture.
  caller().type("\r\r");
  int64_t before = clock_ms();
  stats_prompt(door());
  std::string bytes = received();
  size_t art = bytes.find("\x1b[2J");
  size_t prompt = bytes.find("\x1b[23;1f");
  // The search starts at the cursor move to row 23, because the stat prompt sent earlier also
  // begins with "Press ".
  size_t closing = bytes.find("Press ", prompt);
  size_t conference = bytes.find("Conference [");
  ASSERT_NE(art, std::string::npos);
  EXPECT_LT(art, prompt);
  EXPECT_LT(prompt, closing);
  EXPECT_LT(closing, conference);
  EXPECT_GE(clock_ms() - before, 110);
}

// A label the picture shows, and the value placed beside it.
struct Placed {
  // Rows and columns count from 1. The row is the one on the caller's screen before the closing
  // prompt scrolls it.
  int row, label_column;
  const char* label;
  // A title has 0 here, which is never used because its empty macro ends the check first.
  int value_column;
  const char* macro;  // empty: a label without a value (a title)
};

struct Design {
  int16_t number;
  std::vector<Placed> placed;
};

// Adds the design as a parameter to the fixture, so each design runs as a test of its own with a
// fresh door.
class StatDesignTest : public StatScreenTest, public ::testing::WithParamInterface<Design> {};

// Each label where the caller's 24-row screen shows it once the picture has
// scrolled, each value beside its label, and on the local screen every
// value one row higher. The closing prompt's two line ends then scroll each
// screen by one more row.
TEST_P(StatDesignTest, ValuesStandBesideTheirLabels) {
  const Design& design = GetParam();
  door().app.config.set_stats_design(design.number);
  // One Enter is enough: the screen is called directly, without the stat prompt before it.
  caller().type("\r");
  show_stat_screen(door());
  std::string bytes = received();

  platform::Screen screen;
  // With 24 rows the closing prompt stands on row 23. Its first line end reaches row 24 and the
  // second scrolls, leaving the prompt on row 22.
  screen.set_window(1, 24);
  AnsiConsole console;
  bool moved = false;
  // The received bytes are replayed on a separate screen, which gives the caller's view
  // independently of the door's local one.
  ansi_console_write(console, screen, bytes, moved);

  for (const Placed& p : design.placed) {
    SCOPED_TRACE(p.label);
    // Handle in design 1 is listed at row 6: the caller ends with it on row 5, the local screen on
    // row 4.
    const int caller_row = p.row - 1;
    const int local_row = p.row - 2;
    // The length is taken after conversion, so it counts columns: "Handle" and its seven dots are
    // 13 columns but 20 bytes of UTF-8.
    EXPECT_EQ(text_at(screen, caller_row, p.label_column, cp437(p.label).size()), p.label);
    if (!*p.macro) continue;
    std::string value = value_of(p.macro);
    // An empty value would compare equal to zero characters of any row and prove nothing.
    ASSERT_FALSE(value.empty());
    EXPECT_EQ(text_at(screen, caller_row, p.value_column, value.size()), value);
    EXPECT_EQ(text_at(door().screen, local_row, p.value_column, value.size()), value);
  }
  EXPECT_EQ(text_at(screen, 22, 1, 14), "Press [Enter]:");
  EXPECT_EQ(text_at(door().screen, 21, 1, 14), "Press [Enter]:");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Designs, StatDesignTest,
    ::testing::Values(
        Design{1,
               {{3, 36, "- User Logon Status -", 0, ""},
                {6, 41, "Handle:", 49, "@USER@"},
                {7, 41, "User Note:", 52, "@CITY@"},
                {8, 41, "Home Phone:", 53, "@HOMEPHONE@"},
                {9, 41, "Time Left:", 52, "@TIMELEFT@"},
                {10, 41, "Sec. Level:", 53, "@SECURITY@"},
                {11, 41, "Exp. Date:", 52, "@EXPDATE@"},
                {12, 41, "On Node #:", 52, "$NODE$"},
                {17, 41, "Uploads:", 50, "@UPFILES@"},
                {18, 41, "Downloads:", 52, "@DLFILES@"},
                {19, 41, "Last on:", 50, "@LASTDATEON@"},
                {19, 59, "at", 62, "@LASTTIMEON@"},
                {20, 41, "Next Event:", 53, "@EVENT@"}}},
        Design{2,
               {{3, 43, "- Logon User Statistics -", 0, ""},
                {5, 40, "Handle", 54, "@USER@"},
                {6, 40, "User Note", 54, "@CITY@"},
                {7, 40, "Data Phone", 54, "@DATAPHONE@"},
                {8, 40, "Voice Phone", 54, "@HOMEPHONE@"},
                {9, 40, "Time Left", 54, "@TIMELEFT@"},
                {10, 40, "Next Event", 54, "@EVENT@"},
                {11, 40, "# Times on", 54, "@NUMTIMESON@"},
                {12, 40, "U/L Bytes", 54, "@UPBYTES@"},
                {13, 40, "U/L Files", 54, "@UPFILES@"},
                {14, 40, "D/L Bytes", 54, "@DLBYTES@"},
                {15, 40, "D/L Files", 54, "@DLFILES@"},
                {16, 40, "Security Lvl", 54, "@SECURITY@"},
                {17, 40, "On Node", 54, "$NODE$"}}},
        Design{3,
               {{15, 4, "Handle·······", 17, "@USER@"},
                {16, 4, "User Note····", 17, "@CITY@"},
                {17, 4, "Main Level···", 17, "@SECURITY@"},
                {18, 4, "Data Phone···", 17, "@DATAPHONE@"},
                {19, 4, "Voice Phone··", 17, "@HOMEPHONE@"},
                {20, 4, "Next Event···", 17, "@EVENT@"},
                {21, 4, "Times On·····", 17, "@NUMTIMESON@"},
                {15, 38, "Exp. Date····", 51, "@EXPDATE@"},
                {16, 38, "Node Number··", 51, "$NODE$"},
                {17, 38, "Uploads······", 51, "@UPFILES@"},
                {18, 38, "Downloads····", 51, "@DLFILES@"},
                {19, 38, "Time Left····", 51, "@TIMELEFT@"},
                {20, 38, "Last Call····", 51, "@LASTDATEON@"},
                {21, 38, "Last At······", 51, "@LASTTIMEON@"}}},
        Design{4,
               {{5, 29, "Handle......", 41, "@USER@"},
                {6, 29, "User Note...", 41, "@CITY@"},
                {7, 29, "Sec. Level..", 41, "@SECURITY@"},
                {8, 29, "Exp. Date...", 41, "@EXPDATE@"},
                {9, 29, "Voice Phone.", 41, "@HOMEPHONE@"},
                {10, 29, "Data Phone..", 41, "@DATAPHONE@"},
                {11, 29, "Next Event..", 41, "@EVENT@"},
                {12, 29, "Uploads.....", 41, "@UPFILES@"},
                {13, 29, "Downloads...", 41, "@DLFILES@"},
                {14, 29, "On Node #...", 41, "$NODE$"},
                {15, 29, "Last On.....", 41, "@LASTDATEON@"},
                {15, 50, "at", 53, "@LASTTIMEON@"},
                {16, 29, "Time Left...", 41, "@TIMELEFT@"},
                {17, 29, "You are caller #", 45, "@NUMCALLS@"}}}),
    [](const ::testing::TestParamInfo<Design>& p) { return "Design" + std::to_string(p.param.number); });
// clang-format on

}  // namespace
}  // namespace wn::test
