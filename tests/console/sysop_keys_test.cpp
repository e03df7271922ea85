#include "console/sysop_keys.h"

#include <gtest/gtest.h>

#include "console/status_line.h"
#include "platform/environment.h"
#include "terminal/call_clock.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "tests/terminal/input_harness.h"

#include <fstream>

namespace wn::test {
namespace {

// Scan codes of the PC's extended keys, as sysop_key() and push_extended() take them.
constexpr uint8_t kF2 = 60, kF3 = 61, kF5 = 63, kF8 = 66, kF9 = 67, kUp = 72, kDown = 80,
                  kPgUp = 73;
constexpr uint8_t kHome = 71, kPgDn = 81, kAltX = 45, kAltN = 49, kAltP = 25, kAltB = 48;

class SysopKeysTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Door& d = door();
    d.host.door_file.set_display(true);
    d.host.connect_text = "14400";
    d.host.caller_full_name = "JOHN SMITH";
    d.host.door_file.set_sysop_next(' ');
    open_status_line(d);
  }
  // The full row with its trailing blanks, so that fixed column offsets can be cut from it.
  // Offsets count from 0, screen columns from 1.
  std::string row(int r) { return door().screen.row_text(r); }
  std::string home_;
};

// The call scrolls in rows 1 to 23 only, which keeps rows 24 and 25 for the status line.
TEST_F(SysopKeysTest, StatusLineSitsBelowTheCallsWindow) {
  Door& d = door();
  EXPECT_EQ(d.screen.window_top(), 1);
  EXPECT_EQ(d.screen.window_bottom(), 23);
  EXPECT_EQ(row(24).rfind(" (14400) JOHN SMITH - ", 0), 0u) << row(24);
  // The program name ends at column 66, then the logon time.
  EXPECT_EQ(row(24).substr(58, 8), "Wallnote");
  EXPECT_EQ(d.screen.cell(1, 24).attr, 0x70);
  EXPECT_EQ(row(25).substr(65, 14), "0 (Home)=Help ");
}

TEST_F(SysopKeysTest, SwitchesToggleAndBlanksBecomeOn) {
  Door& d = door();
  // The switch is a two-character text field in the record, "-1" for on and " 0" for off. Blanks
  // count as off, so the first press turns it on.
  put_text(d.host.door_file.primary, 2, 2, "  ");
  sysop_key(d, kF3);
  EXPECT_EQ(get_text(d.host.door_file.primary, 2, 2), "-1");
  sysop_key(d, kF3);
  EXPECT_EQ(get_text(d.host.door_file.primary, 2, 2), " 0");
  sysop_key(d, kF3);
  EXPECT_EQ(get_text(d.host.door_file.primary, 2, 2), "-1");
}

// Page 0's first row: the connection, name and city, the door's name
// ending at column 66 (over a name and city too long for the row), the
// logon time, the sysop-next mark blinking, the time of day.
TEST_F(SysopKeysTest, NormalPageFirstRowByTheByte) {
  Door& d = door();
  d.host.door_file.set_logon_time("11:58");
  d.host.door_file.set_sysop_next('X');
  struct Case {
    const char* name;
    const char* city;
    bool error_corrected;
    const char* row;
  } cases[] = {
      {"JOHN SMITH", "SPRINGFIELD, IL", false,
       " (14400) JOHN SMITH - SPRINGFIELD, IL                     Wallnote 11:58X12:00  "},
      {"ALEXANDRA KONSTANTINOPOLO", "SOUTH SAN FRANCISCO, CA.", true,
       " (14400E) ALEXANDRA KONSTANTINOPOLO - SOUTH SAN FRANCISCO,Wallnote 11:58X12:00  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.host.caller_full_name = c.name;
    d.host.user.set_city(c.city);
    d.host.door_file.set_error_corrected(c.error_corrected);
    draw_status_line(d, StatusMode::normal);
    EXPECT_EQ(row(24), c.row);
    EXPECT_EQ(d.screen.cell(73, 24).attr, 0xF0);  // the mark blinks
    EXPECT_EQ(d.screen.cell(74, 24).attr, 0x70);
  }
}

// Drawing the status line, on every page, reads the door file and writes
// nothing into it, however stale its minutes left are.
TEST_F(SysopKeysTest, DrawingTheStatusLineLeavesTheDoorFileAlone) {
  Door& d = door();
  d.host.door_file.set_minutes_left(7);
  set_time(12, 30, 0);
  const auto primary = d.host.door_file.primary;
  const auto extension = d.host.door_file.extension;
  for (StatusMode mode :
       {StatusMode::normal, StatusMode::help, StatusMode::conferences, StatusMode::caller})
    draw_status_line(d, mode);
  refresh_status_line(d);
  EXPECT_EQ(d.host.door_file.primary, primary);
  EXPECT_EQ(d.host.door_file.extension, extension);
}

// The arrows give or take the caller's time whatever the door is doing:
// pressed while the caller types an answer, they leave it alone. The door
// file's minutes left follow at once.
TEST_F(SysopKeysTest, ArrowsChangeTheCallersTimeEvenWhileTheCallerTypes) {
  Door& d = door();
  for (uint8_t arrow : {kUp, kDown}) {
    type("ab");
    d.keyboard.push_extended(arrow);
    type("c\r");
    std::string answer;
    input_line(d, answer, 10, true, false);
    EXPECT_EQ(answer, "abc");
    EXPECT_EQ(d.host.door_file.credit_minutes(), arrow == kUp ? 5 : 0);
    EXPECT_EQ(d.host.door_file.minutes_left(), arrow == kUp ? 65 : 60);
  }
  // Under 5 minutes left, Down takes one minute. No key wait in between
  // here: the keys themselves write the minutes left.
  d.host.door_file.set_minutes_allowed(3);
  sysop_key(d, kDown);
  EXPECT_EQ(d.host.door_file.minutes_left(), 2);
  sysop_key(d, kUp);
  EXPECT_EQ(d.host.door_file.minutes_left(), 7);
  d.host.door_file.set_minutes_allowed(10);
  sysop_key(d, kDown);
  EXPECT_EQ(d.host.door_file.minutes_left(), 9);  // 10 - 1 + 5 - 5
}

TEST_F(SysopKeysTest, SysopNextMarks) {
  Door& d = door();
  // There is one mark: Alt-X replaces what Alt-N set, and pressing Alt-X again clears it to a
  // blank.
  sysop_key(d, kAltN);
  sysop_key(d, kAltX);
  EXPECT_EQ(d.host.door_file.sysop_next(), 'X');
  sysop_key(d, kAltX);
  EXPECT_EQ(d.host.door_file.sysop_next(), ' ');
}

TEST_F(SysopKeysTest, ConferencePagesWrapAround) {
  Door& d = door();
  d.host.highest_conference = 100;
  // The first press only brings up the ruler at page 0. Later ones move on by 70, and since 140 is
  // beyond the highest conference, 100, the third returns to 0.
  sysop_key(d, kPgUp);
  EXPECT_EQ(row(24).substr(7, 11), "M.........1");
  sysop_key(d, kPgUp);
  EXPECT_EQ(d.console.conference_page, 70);
  // 70..100 shown, blanks above the highest conference; 100 writes its hundreds digit before it.
  EXPECT_EQ(row(24).substr(7, 31), "7.........8.........9........10");
  EXPECT_EQ(row(24).substr(38, 10), "          ");
  sysop_key(d, kPgUp);
  EXPECT_EQ(d.console.conference_page, 0);
}

TEST_F(SysopKeysTest, DisplayOffBlanksTheScreen) {
  Door& d = door();
  d.screen.write("call output");
  // Off blanks the call's output and the status rows alike; on again redraws the status line.
  sysop_key(d, kF9);
  EXPECT_FALSE(d.host.door_file.display());
  EXPECT_EQ(d.screen.row_trimmed(1), "");
  EXPECT_EQ(d.screen.row_trimmed(24), "");
  sysop_key(d, kF9);
  EXPECT_NE(d.screen.row_trimmed(24), "");
}

TEST_F(SysopKeysTest, ShiftFunctionKeysTypeTheMacroText) {
  Door& d = door();
  d.host.pcb.sysop_macros[2] = "hello";
  // 84 is Shift-F1, so 86 picks the macro at index 86 - 84 = 2. Enter is added after the text, and
  // a macro without text gives Enter alone, replacing the earlier stash.
  sysop_key(d, 86);
  EXPECT_EQ(d.out.key_stash, "hello\r");
  sysop_key(d, 84);
  EXPECT_EQ(d.out.key_stash, "\r");
}

TEST_F(SysopKeysTest, LockOutAndDisconnectEndTheCall) {
  Door& d = door();
  std::ofstream(dir_ / "PRODUMP", std::ios::binary) << "you are dumped\r\n";
  home_ = platform::current_directory();
  // PRODUMP is looked up in the current directory, so the test moves there for the disconnect and
  // goes back before checking.
  ASSERT_TRUE(platform::change_directory(dir_.string()));
  d.host.user.set_security_level(50);
  // A local caller cannot be locked out.
  sysop_key(d, kF2);
  EXPECT_EQ(d.host.user.security_level(), 50);
  EXPECT_FALSE(d.host.call_ending);

  // Disconnect works for a local caller too, unlike the lock-out.
  sysop_key(d, kF8);
  platform::change_directory(home_);
  EXPECT_TRUE(d.host.call_ending);
  std::string out = sent();
  EXPECT_NE(out.find("you are dumped"), std::string::npos);
  EXPECT_EQ(out.find("Disconnect"), std::string::npos);  // logged, not shown
  EXPECT_NE(caller_log().find("      Automatic Disconnect Completed!"), std::string::npos);

  // Undoes the ended call and makes the caller a remote one, so that the same F2 now takes effect:
  // the level drops from 50 to 0.
  d.host.call_ending = false;
  d.host.local_connection = false;
  sysop_key(d, kF2);
  EXPECT_EQ(d.host.user.security_level(), 0);
  EXPECT_TRUE(d.host.call_ending);
  EXPECT_NE(sent().find("Automatic Lock-Out completed!"), std::string::npos);
}

TEST_F(SysopKeysTest, PrinterEchoSwitchesGraphicsOff) {
  Door& d = door();
  d.host.graphics_on = true;
  d.host.door_file.set_graphics('Y');
  // Graphics go off both in the running door and in its record, where the flag is a letter.
  sysop_key(d, kAltP);
  EXPECT_TRUE(d.host.printer_echo);
  EXPECT_FALSE(d.host.graphics_on);
  EXPECT_EQ(d.host.door_file.graphics(), 'N');
  sysop_key(d, kAltP);
  EXPECT_FALSE(d.host.printer_echo);
  EXPECT_FALSE(d.host.graphics_on);  // stays off
}

TEST_F(SysopKeysTest, HelpAndCallerPagesMaskThePassword) {
  Door& d = door();
  sysop_key(d, kHome);
  EXPECT_EQ(row(24).rfind("  Alt-  N=Next  X=Exit", 0), 0u) << row(24);
  EXPECT_EQ(row(25).rfind("  F2=Lkout F3=Print", 0), 0u);
  d.host.user.set_password("SESAME");
  d.host.user.set_comment1("likes chat");
  sysop_key(d, kPgDn);
  // Six stars for the six letters of the password.
  EXPECT_NE(row(24).find("  P/W: ******  "), std::string::npos) << row(24);
  EXPECT_EQ(row(24).find("SESAME"), std::string::npos);
  EXPECT_EQ(row(25).rfind("  C1: likes chat", 0), 0u) << row(25);
  EXPECT_EQ(d.console.status_mode, StatusMode::caller);
}

TEST_F(SysopKeysTest, RulerStartingAtAHundredsMarkKeepsItsHundredsDigit) {
  Door& d = door();
  d.host.highest_conference = 300;
  sysop_key(d, kPgUp);
  sysop_key(d, kPgUp);
  sysop_key(d, kPgUp);
  ASSERT_EQ(d.console.conference_page, 140);
  // The hundreds digit of 140 takes the blank before the ruler; the ruler
  // itself keeps its 70 positions.
  EXPECT_EQ(row(24).substr(0, 18), "      14........15") << row(24);
  // 200 has its 0 at 7 + 60 = 67 and its 2 before it; the nine dots end at offset 76, conference
  // 209, the last of the 70 positions.
  EXPECT_EQ(row(24).substr(66, 11), "20.........") << row(24);
}

TEST_F(SysopKeysTest, MemoryFiguresStartOnAFreshLine) {
  Door& d = door();
  write_local(d, "half a line");
  sysop_key(d, kAltB);
  // Finds the unfinished line wherever it landed. The bound stops the search at the window's last
  // row, and the assertion then reports a line that was not found.
  int r = 1;
  while (r < 23 && d.screen.row_trimmed(r) != "half a line") ++r;
  ASSERT_LT(r, 23);
  EXPECT_EQ(d.screen.row_text(r + 1).rfind("Largest DOS block: ", 0), 0u);
}

TEST_F(SysopKeysTest, ShellNeedsTheSysopsOwnTerminal) {
  Door& d = door();
  ASSERT_FALSE(d.screen.attached());
  // The test's screen is detached, so F5 is refused and the reason goes to the caller log alone.
  sysop_key(d, kF5);
  EXPECT_EQ(sent(), "");  // the caller sees nothing of it
  EXPECT_NE(caller_log().find("Sysop shell refused: no local terminal"), std::string::npos);
}

TEST_F(SysopKeysTest, CloseClearsTheStatusRowsInWhiteOnBlack) {
  close_status_line(door());
  EXPECT_EQ(door().screen.row_trimmed(24), "");
  EXPECT_EQ(door().screen.row_trimmed(25), "");
  // The cleared rows, and whatever is written next, are bright white on black, and the window
  // reaches down to row 25 again.
  EXPECT_EQ(door().screen.cell(1, 24).attr, 0x0F);
  EXPECT_EQ(door().screen.attribute(), 0x0F);
  EXPECT_EQ(door().screen.window_bottom(), 25);
}

}  // namespace
}  // namespace wn::test
