// A record written by the built wallset, read back by the door at start-up.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "common/process_exit.h"
#include "door/door.h"
#include "door/load_config.h"
#include "session/door_start.h"
#include "tests/setup/setup_test_support.h"
#include "tests/support/env_setting.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/virtual_caller.h"

namespace wn::setup {
namespace {

// Runs wallset as a separate process on scripted answers, then takes a Door in this process
// through start-up and compares its settings with the script. The numeric answers all differ, so a
// number read from another number's place fails its check.
TEST(ConfigRoundTrip, TheDoorReadsEveryFieldWallsetWrote) {
  wn::test::SampleBbs bbs;
  wn::test::InDirectory cwd(bbs.door_dir());
  // Typed in lower case; the door opens WALLNOTE.CNF and finds it all the
  // same. The board's record is there already: every answer replaces its
  // setting.
  {
    // One answer a line, in the order wallset asks. A yes can open follow-up questions: the one
    // before "21" brings both the wall size and the 546 minutes. Adding or dropping a line
    // therefore shifts every later answer to the wrong question.
    std::ofstream(bbs.path("answers"), std::ios::binary) << test::lines({"n",
                                                                         "wallnote.cnf",
                                                                         "Round Trip BBS",
                                                                         "7",
                                                                         "12",
                                                                         "y",
                                                                         "3",
                                                                         "y",
                                                                         "21",
                                                                         "546",
                                                                         "y",
                                                                         "30",
                                                                         "y",
                                                                         "y",
                                                                         "4",
                                                                         "The SysOp is away.",
                                                                         "The SysOp is here.",
                                                                         "y",
                                                                         "y",
                                                                         "19",
                                                                         "y",
                                                                         "y",
                                                                         "c:\\pcb\\gen\\blt15."});
  }
  // The time limit ends a wallset that hangs, and the quotes keep a path with spaces in one piece.
  std::string command = "timeout 10 '" + std::string(WN_BUILD_DIR) + "/wallset' < '" +
                        bbs.path("answers") + "' > /dev/null";
  int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code: an exit with 1 is printed here as 256.
  // WEXITSTATUS means something only once WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // A caller's call (LOCAL would want a sysop's terminal, which a test has not).
  wn::test::VirtualCaller caller;
  // Set before the start-up steps below, so that they run with the caller's line in the
  // environment.
  wn::test::EnvSetting comdev("COMDEV", caller.comdev());
  auto d = std::make_unique<Door>();
  const std::vector<std::string> args = {"WALLNOTE.CNF", bbs.system_dir()};
  try {
    door_init(*d, args);
    door_start(*d, args);
    load_config(*d);
  } catch (const ProcessExit& e) {
    // The door ends a run by throwing, so the screen and its error file are gathered here to show
    // why. FAIL also returns from the test, which keeps the checks below off a door that only half
    // started.
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += d->screen.row_trimmed(row) + "\n";
    FAIL() << "the door stopped with " << e.code << ":\n" << screen << bbs.read("DOOR/$door.err");
  }

  const DoorConfig& c = d->app.config;
  EXPECT_EQ(c.min_security(), 7);
  EXPECT_EQ(c.bbs_name(), "Round Trip BBS");
  EXPECT_EQ(c.header_type(), 3);
  EXPECT_TRUE(c.force_graphics());
  EXPECT_EQ(c.wall_size(), 21);
  EXPECT_EQ(c.callers_shown(), 19);
  EXPECT_TRUE(c.show_stats());
  EXPECT_TRUE(c.show_local_callers());
  EXPECT_TRUE(c.show_callers());
  EXPECT_TRUE(c.make_bulletin());
  EXPECT_EQ(c.bulletin_file(), "c:\\pcb\\gen\\blt15.");
  // 546 is 2 * 256 + 34, so a read of the low byte alone would give 34.
  EXPECT_EQ(c.entry_minutes(), 546);
  EXPECT_TRUE(c.show_new_users());
  EXPECT_EQ(c.new_user_list_security(), 30);
  // The second security answer, 12, asked straight after the minimum of 7; the 30 above is the
  // level that sees the list of new users.
  EXPECT_EQ(c.new_user_security(), 12);
  EXPECT_TRUE(c.ask_unvalidated());
  EXPECT_TRUE(c.show_wall());
  EXPECT_EQ(c.sysop_away_text(), "The SysOp is away.");
  EXPECT_EQ(c.sysop_home_text(), "The SysOp is here.");
  EXPECT_TRUE(c.pause_after_lists());
  // A fixed design, as 5 would stand for a random pick.
  EXPECT_EQ(c.stats_design(), 4);
  EXPECT_TRUE(d->host.graphics_on);  // forced on by the record
}

}  // namespace
}  // namespace wn::setup
