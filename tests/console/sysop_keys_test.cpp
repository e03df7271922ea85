#include "console/sysop_keys.h"

#include <gtest/gtest.h>

#include "console/status_line.h"
#include "tests/terminal/input_harness.h"
#include "terminal/call_clock.h"

namespace wn::test {
namespace {

constexpr uint8_t kF3 = 61, kF9 = 67, kUp = 72, kDown = 80, kPgUp = 73, kAltX = 45, kAltN = 49;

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
  std::string row(int r) { return door().screen.row_text(r); }
};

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
  put_text(d.host.door_file.primary, 2, 2, "  ");
  sysop_key(d, kF3);
  EXPECT_EQ(get_text(d.host.door_file.primary, 2, 2), "-1");
  sysop_key(d, kF3);
  EXPECT_EQ(get_text(d.host.door_file.primary, 2, 2), " 0");
  sysop_key(d, kF3);
  EXPECT_EQ(get_text(d.host.door_file.primary, 2, 2), "-1");
}

TEST_F(SysopKeysTest, ArrowsChangeTheCallersTime) {
  Door& d = door();
  int16_t before = time_left(d);
  sysop_key(d, kUp);
  EXPECT_EQ(time_left(d), before + 5);
  d.host.door_file.set_minutes_allowed(3);
  d.host.door_file.set_credit_minutes(0);
  sysop_key(d, kDown);
  EXPECT_EQ(time_left(d), 2);
  d.host.door_file.set_minutes_allowed(10);
  sysop_key(d, kDown);
  EXPECT_EQ(time_left(d), 4);  // 10 - 1 already taken - 5
  d.in.interaction_state = 2;
  sysop_key(d, kDown);
  EXPECT_EQ(d.in.interaction_state, 1);
  EXPECT_EQ(time_left(d), 4);
}

TEST_F(SysopKeysTest, SysopNextMarks) {
  Door& d = door();
  sysop_key(d, kAltN);
  sysop_key(d, kAltX);
  EXPECT_EQ(d.host.door_file.sysop_next(), 'X');
  sysop_key(d, kAltX);
  EXPECT_EQ(d.host.door_file.sysop_next(), ' ');
}

TEST_F(SysopKeysTest, ConferencePagesWrapAround) {
  Door& d = door();
  d.host.highest_conference = 100;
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
  sysop_key(d, 86);
  EXPECT_EQ(d.out.key_stash, "hello\r");
  sysop_key(d, 84);
  EXPECT_EQ(d.out.key_stash, "\r");
}

TEST_F(SysopKeysTest, CloseClearsTheStatusRows) {
  close_status_line(door());
  EXPECT_EQ(door().screen.row_trimmed(24), "");
  EXPECT_EQ(door().screen.row_trimmed(25), "");
  EXPECT_EQ(door().screen.window_bottom(), 25);
}

}  // namespace
}  // namespace wn::test
