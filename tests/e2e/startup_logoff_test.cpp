// A caller who leaves the system while in the door: the logoff the host
// would have done, the hang-up, and the door file released.

#include <gtest/gtest.h>

#include "tests/e2e/startup_harness.h"

namespace wn::test {
namespace {

class StartupLogoffTest : public StartupTest {
 protected:
  // The modem talks at the computer's speed: the short hang-up.
  void same_speeds() {
    DoorFile f = bbs.door_file();
    f.set_connect_speed("38400");
    f.set_dte_speed("38400");
    bbs.set_door_file(f, 200);
  }
};

TEST_F(StartupLogoffTest, CallerHangsUp) {
  same_speeds();
  std::string original = bbs.read("PCB/PCBOARD.SYS");
  VirtualCaller caller;
  caller.hang_up();
  DoorProcess door(caller, options({"NONE", "C:\\PCB"}));
  EXPECT_EQ(door.wait_exit(), 0) << door.output() << door_err();

  EXPECT_EQ(bbs.caller_log(), entry("      Carrier Lost ...") + entry("      Minutes Used: 6") +
                                  entry("01-15-26 (12:00)  ALICE ARCHER Off Abnormally") +
                                  std::string(62, '*') + "\r\n");
  UserRecord u = bbs.user(2);
  EXPECT_EQ(u.last_date_on(), "260115");
  EXPECT_EQ(u.last_time_on(), "11:55");
  EXPECT_EQ(u.minutes_today(), 6);  // a new day for this user: from 0

  std::string sys = bbs.read("PCB/PCBOARD.SYS");
  ASSERT_EQ(sys.size(), 200u);
  EXPECT_EQ(sys.substr(0, 9), original.substr(0, 9));
  EXPECT_EQ(sys.substr(9, 56), std::string(56, ' '));   // up to the conference byte
  EXPECT_EQ(sys.substr(66, 62), std::string(62, ' '));  // after it, to 127
  EXPECT_EQ(sys.substr(128), original.substr(128));
}

// Logged on at 23:50, off at 00:10: 21 minutes used, 11 of them today;
// the sysop asked for the host to end after this caller.
TEST_F(StartupLogoffTest, LogoffAcrossMidnightAndEndpcb) {
  same_speeds();
  DoorFile f = bbs.door_file();
  f.set_logon_minute(23 * 60 + 50);
  f.set_logon_time("23:50");
  f.set_sysop_next('X');
  bbs.set_door_file(f, 128);
  UserRecord u = bbs.user(2);
  u.set_last_date_on("260115");
  u.set_minutes_today(40);
  bbs.set_user(2, u);

  VirtualCaller caller;
  caller.hang_up();
  DoorProcess door(caller, options({"NONE", "C:\\PCB"}, "@2026-01-16 00:10:00"));
  EXPECT_EQ(door.wait_exit(), 0) << door.output() << door_err();

  EXPECT_NE(bbs.caller_log().find(entry("      Minutes Used: 21")), std::string::npos)
      << bbs.caller_log();
  EXPECT_NE(bbs.caller_log().find(entry("01-16-26 (00:10)  ALICE ARCHER Off Abnormally")),
            std::string::npos);
  u = bbs.user(2);
  EXPECT_EQ(u.last_date_on(), "260116");
  EXPECT_EQ(u.minutes_today(), 11);
  EXPECT_TRUE(bbs.exists("PCB/ENDPCB"));
  EXPECT_EQ(bbs.door_file().sysop_next(), 'X');
}

}  // namespace
}  // namespace wn::test
