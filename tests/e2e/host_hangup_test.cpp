// The host's hang-up in the middle of a call: SIGHUP or SIGTERM (hosts send
// them when the caller drops, often one after the other) is the caller
// gone. The door ends the call as for a lost carrier - the logoff lines, the
// caller's record, the door file released, the caller's terminal put back -
// and exits with 0.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "tests/e2e/wall_board.h"
#include "tests/support/telnet_client.h"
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

// What a run that the host ends must have left: the logoff lines, the
// caller's record written, the door file released.
void expect_logged_off(const WallBoard& board, const std::string& door_file_before,
                       const std::string& today) {
  const std::string log = board.caller_log();
  EXPECT_NE(log.find("      Minutes Used: "), std::string::npos) << log;
  EXPECT_NE(log.find(" ALICE ARCHER Off Abnormally"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string(62, '*') + "\r\n"), std::string::npos) << log;
  const std::string last = board.user(2).last_date_on();
  EXPECT_TRUE(last == today || last == yymmdd_now()) << last;
  const std::string sys = WallBoard::read(board.path("PCB/PCBOARD.SYS"));
  ASSERT_EQ(sys.size(), door_file_before.size());
  EXPECT_EQ(sys.substr(9, 56), std::string(56, ' '));
}

bool appears(const std::string& path) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The host's signal while a program the door started runs: the door waits
// for the program to end (it may be writing the caller's files), then logs
// the caller off as ever.
TEST(HostHangUp, ASignalDuringAProgramWaitsForItThenLogsOff) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig == SIGHUP ? "HUP" : "TERM");
    WallBoard board;
    DoorConfig c = board.config();
    c.set_show_wall(false);
    c.set_sysop_away_text("@WAIT@");  // a prompt whose words are translated
    c.set_sysop_home_text("@WAIT@");
    board.set_config(c);
    WallBoard::write(board.path("DOOR/PROXMORE"), "0 RUN EXEC-" + board.path("run.sh") + "\r\n");
    const std::string started = board.path("STARTED"), done = board.path("DONE");
    WallBoard::write(board.path("run.sh"),
                     "#!/bin/sh\ntouch '" + started + "'\nsleep 2\ntouch '" + done + "'\n");
    std::filesystem::permissions(board.path("run.sh"), std::filesystem::perms(0755));
    UserRecord before = board.user(2);
    before.set_last_date_on("900101");
    board.set_user(2, before);
    const std::string door_file = WallBoard::read(board.path("PCB/PCBOARD.SYS"));

    VirtualCaller caller;
    DoorProcess::Options o = board.door();
    o.env.emplace_back("COMSPEC", "/bin/sh");
    DoorProcess door(caller, o);
    ASSERT_NE(caller.read_until("continue:").find("continue:"), std::string::npos)
        << caller.transcript();
    caller.send("RUN\r");
    ASSERT_TRUE(appears(started));
    const std::string today = yymmdd_now();
    ASSERT_EQ(kill(door.pid(), sig), 0);
    EXPECT_EQ(door.wait_exit(30s), 0) << board.caller_log();
    EXPECT_TRUE(std::filesystem::exists(done)) << "the door left before its program ended";
    expect_logged_off(board, door_file, today);
  }
}

// The host's signal while the sysop chats with the caller (F10 at the
// sysop's console, the door's own terminal; the caller on a connection the
// door makes to the host): the chat ends and so does the call.
TEST(HostHangUp, ASignalDuringChatEndsItAndLogsOff) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig == SIGHUP ? "HUP" : "TERM");
    WallBoard board;
    UserRecord before = board.user(2);
    before.set_last_date_on("900101");
    board.set_user(2, before);
    const std::string door_file = WallBoard::read(board.path("PCB/PCBOARD.SYS"));

    Listener host;
    VirtualCaller console(VirtualCaller::Kind::pty);
    DoorProcess::Options o = board.door();
    o.caller_on_terminal = true;  // the pty is the door's terminal, the sysop's console
    o.env.emplace_back("COMDEV", "tcp:127.0.0.1:" + std::to_string(host.port()));
    o.env.emplace_back("TERM", "xterm");
    DoorProcess door(console, o);
    // The sysop's screen is read all the while, so that painting it never waits.
    std::atomic<bool> stop{false};
    const int console_fd = console.caller_fd();
    std::thread screen([&] {
      char buf[4096];
      while (!stop) {
        pollfd p{console_fd, POLLIN, 0};
        if (poll(&p, 1, 50) == 1 && ::read(console_fd, buf, sizeof buf) <= 0) break;
      }
    });
    const int line = host.accept_one(false, 30'000);
    ASSERT_GE(line, 0);
    VirtualCaller caller(line, VirtualCaller::Kind::socket);
    ASSERT_NE(caller.read_until("add a Wallnote? ").find("add a Wallnote? "), std::string::npos)
        << caller.transcript();
    caller.read_until(": ");
    const std::string f10 = "\x1b[21~";
    ASSERT_EQ(::write(console_fd, f10.data(), f10.size()), static_cast<ssize_t>(f10.size()));
    ASSERT_NE(caller.read_until("CHAT active").find("CHAT active"), std::string::npos)
        << caller.transcript();
    const std::string today = yymmdd_now();
    ASSERT_EQ(kill(door.pid(), sig), 0);
    EXPECT_EQ(door.wait_exit(30s), 0) << board.caller_log();
    stop = true;
    screen.join();
    EXPECT_NE(board.caller_log().find("      Sysop CHAT active at "), std::string::npos);
    expect_logged_off(board, door_file, today);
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
