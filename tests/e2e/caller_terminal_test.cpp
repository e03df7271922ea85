// A host that starts the door on the caller's own terminal: the pty the
// caller types on is the door's controlling terminal and its standard input
// and output, COMDEV=stdio, TERM set. That terminal is the caller's: the
// sysop's screen is never painted there, and what the caller types is never
// a sysop key.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

DoorProcess::Options on_callers_terminal(const WallBoard& board) {
  DoorProcess::Options o = board.door();
  o.caller_on_terminal = true;
  o.env.emplace_back("TERM", "xterm");
  return o;
}

// F2 (lock the caller out) and F8 (hang up) as a terminal sends them, at the
// wallnote question. Reading the caller's bytes as the sysop's keys lost
// the race only now and then, hence the runs.
TEST(CallerTerminal, SysopKeysFromTheCallerChangeNothing) {
  WallBoard board;
  const std::string users = WallBoard::read(board.path("PCB/MAIN/USERS"));
  constexpr int kRuns = 20;
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    VirtualCaller caller(VirtualCaller::Kind::pty);
    DoorProcess door(caller, on_callers_terminal(board));
    caller.read_until("add a Wallnote? ");
    ASSERT_NE(caller.read_until(": ").find(": "), std::string::npos) << caller.transcript();
    caller.send("\x1bOQ\x1b[19~\r");
    // The call goes on: the greeting comes after the question.
    EXPECT_NE(caller.read_until("Good ").find("Good "), std::string::npos) << caller.transcript();
    EXPECT_EQ(door.wait_exit(), 0);
    caller.read_available();

    EXPECT_EQ(WallBoard::read(board.path("PCB/MAIN/USERS")), users);
    const std::string log = board.caller_log();
    EXPECT_EQ(log.find("Lock-Out"), std::string::npos) << log;
    EXPECT_EQ(log.find("Off Abnormally"), std::string::npos) << log;
    // No full-screen session was opened on the caller's terminal.
    EXPECT_EQ(caller.transcript().find("\x1b[?1049h"), std::string::npos);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace wn::test
