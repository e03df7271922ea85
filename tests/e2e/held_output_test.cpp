// A caller who holds the door's output (Ctrl-S) and never sends another
// byte: the call's clocks run on, and the call ends as its keyboard time-out
// or its time limit says, instead of keeping the node for ever.

#include <gtest/gtest.h>

#include "tests/e2e/startup_harness.h"

namespace wn::test {
namespace {

using namespace std::chrono_literals;

class HeldOutputTest : public StartupTest {};

TEST_F(HeldOutputTest, AHoldEndsTheCallAtTheTimeOutOrTheTimeLimit) {
  struct Case {
    const char* what;
    std::vector<std::string> tree;
    const char* keyboard_timeout;  // PCBOARD.DAT line 89, minutes
    const char* ending;
  } cases[] = {
      {"keyboard time-out", {}, "3", "Keyboard Time Expired!"},
      {"time limit", {"--minutes", "7"}, "0", "Time Limit Exceeded!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleBbs tree(with_defaults(c.tree));
    tree.set_config_line(89, c.keyboard_timeout);
    VirtualCaller caller;
    // The hold is there before the door's first word, and nothing follows it.
    ASSERT_TRUE(caller.send("\x13"));
    DoorProcess door(caller, options_for(tree, {"WALLNOTE.CNF", "C:\\PCB"}, kFastClock));
    // Three minutes at fifty times the speed are under four seconds.
    EXPECT_TRUE(caller.wait_for_hang_up(60s));
    EXPECT_EQ(door.wait_exit(10s), 0) << door.output();
    // What was held went out before the end.
    EXPECT_NE(caller.transcript().find(c.ending), std::string::npos) << caller.transcript();
    EXPECT_NE(tree.caller_log().find(c.ending), std::string::npos) << tree.caller_log();
  }
}

}  // namespace
}  // namespace wn::test
