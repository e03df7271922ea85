// The host's hang-up in the middle of a call: SIGHUP or SIGTERM (hosts send
// them when the caller drops, often one after the other) is the caller
// gone. The door ends the call as for a lost carrier - the logoff lines, the
// caller's record, the door file released, the caller's terminal put back -
// and exits with 0.

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#include <termios.h>

#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

std::string yymmdd_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[8];
  std::strftime(buf, sizeof buf, "%y%m%d", &tm);
  return buf;
}

TEST(HostHangUp, SignalsEndTheCallWithTheRecordsWritten) {
  struct Case {
    const char* name;
    std::vector<int> signals;
    bool on_terminal;  // the caller's pty is the door's controlling terminal
  } cases[] = {
      {"TERM on a socket", {SIGTERM}, false},
      {"HUP on the caller's terminal", {SIGHUP}, true},
      {"HUP then TERM at once", {SIGHUP, SIGTERM}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WallBoard board;
    UserRecord before = board.user(2);
    before.set_last_date_on("900101");
    board.set_user(2, before);
    const std::string door_file = WallBoard::read(board.path("PCB/PCBOARD.SYS"));

    VirtualCaller caller(c.on_terminal ? VirtualCaller::Kind::pty : VirtualCaller::Kind::socket);
    termios cooked{};
    DoorProcess::Options o = board.door();
    if (c.on_terminal) {
      // The terminal as a login leaves it, to see it put back.
      ASSERT_EQ(tcgetattr(caller.door_fd(), &cooked), 0);
      cooked.c_lflag |= ICANON | ECHO | ISIG;
      cooked.c_oflag |= OPOST;
      ASSERT_EQ(tcsetattr(caller.door_fd(), TCSANOW, &cooked), 0);
      o.caller_on_terminal = true;
      o.env.emplace_back("TERM", "xterm");
    }
    DoorProcess door(caller, o);
    caller.read_until("add a Wallnote? ");
    ASSERT_NE(caller.read_until(": ").find(": "), std::string::npos) << caller.transcript();
    const std::string today = yymmdd_now();
    for (int sig : c.signals) ASSERT_EQ(kill(door.pid(), sig), 0);
    EXPECT_EQ(door.wait_exit(), 0) << board.caller_log();

    const std::string log = board.caller_log();
    EXPECT_NE(log.find("      Minutes Used: "), std::string::npos) << log;
    EXPECT_NE(log.find(" ALICE ARCHER Off Abnormally"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(62, '*') + "\r\n"), std::string::npos) << log;
    UserRecord after = board.user(2);
    EXPECT_TRUE(after.last_date_on() == today || after.last_date_on() == yymmdd_now())
        << after.last_date_on();
    // Released for the host: the caller's part of the door file blanked.
    const std::string sys = WallBoard::read(board.path("PCB/PCBOARD.SYS"));
    ASSERT_EQ(sys.size(), door_file.size());
    EXPECT_NE(sys, door_file);
    EXPECT_EQ(sys.substr(9, 56), std::string(56, ' '));
    if (c.on_terminal) {
      termios now{};
      ASSERT_EQ(tcgetattr(caller.door_fd(), &now), 0);
      EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), cooked.c_lflag & (ICANON | ECHO | ISIG));
      EXPECT_EQ(now.c_oflag & OPOST, cooked.c_oflag & OPOST);
    }
  }
}

// The sysop at the console (LOCAL), the screen on the door's terminal: the
// signal ends the run as well, and the full screen gives the terminal back.
TEST(HostHangUp, SignalEndsALocalRunAndGivesTheTerminalBack) {
  WallBoard board;
  VirtualCaller terminal(VirtualCaller::Kind::pty);
  DoorProcess::Options o = board.door();
  o.args.push_back("LOCAL");
  o.caller_on_terminal = true;           // the pty is the door's terminal ...
  o.env.emplace_back("COMDEV", "fd:9");  // ... and not a caller's line
  o.env.emplace_back("TERM", "xterm");
  DoorProcess door(terminal, o);
  ASSERT_NE(terminal.read_until("add a Wallnote?").find("add a Wallnote?"), std::string::npos)
      << terminal.transcript();
  ASSERT_EQ(kill(door.pid(), SIGTERM), 0);
  EXPECT_EQ(door.wait_exit(), 0);
  terminal.read_available();
  const std::string seen = terminal.transcript();
  const size_t opened = seen.rfind("\x1b[?1049h");
  ASSERT_NE(opened, std::string::npos);
  EXPECT_NE(seen.find("\x1b[?1049l", opened), std::string::npos);
}

}  // namespace
}  // namespace wn::test
