// What a caller can never reach, whatever bytes they send: the sysop's
// keys and shell when the caller's pty is the door's own terminal, and the
// command interpreter's syntax through the words an EXEC- translation
// passes to a program.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void write_script(const std::string& path, const std::string& body) {
  WallBoard::write(path, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms(0755));
}

// Waits for a file to appear; false after the time-out.
bool appears(const std::string& path, std::chrono::seconds timeout = std::chrono::seconds(30)) {
  const auto end = Clock::now() + timeout;
  while (!fs::exists(path)) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The caller's pty is the door's controlling terminal (COMDEV=stdio), as
// hosts that run the door on the caller's terminal have it: the door is
// headless, and every byte the caller sends is a caller's key. The keys a
// sysop's console sends for F1..F10, Shift-F1, Alt letters, Home and the
// arrows, in 7-bit and 8-bit forms, the PC's extended key (a 0 and a scan
// code), and the terminal's own signal keys change nothing but the answer.
TEST(CallerReach, TheCallersTerminalIsNeverTheSysopsConsole) {
  WallBoard board;
  const std::string shell_ran = board.path("SHELL-RAN");
  write_script(board.path("shell.sh"), "touch '" + shell_ran + "'\n");
  const UserRecord user_before = board.user(2);
  const DoorFile door_file_before = board.door_file();

  VirtualCaller caller(VirtualCaller::Kind::pty);
  DoorProcess::Options o = board.door();
  o.caller_on_terminal = true;
  o.env.emplace_back("TERM", "xterm");
  o.env.emplace_back("COMSPEC", board.path("shell.sh"));
  DoorProcess door(caller, o);
  ASSERT_NE(caller.read_until("add a Wallnote? ").find("add a Wallnote? "), std::string::npos)
      << caller.transcript();
  caller.read_until(": ");

  const std::vector<std::string> keys = {"\x1bOP",
                                         "\x1bOQ",
                                         "\x1bOR",
                                         "\x1bOS",
                                         "\x1b[15~",
                                         "\x1b[17~",
                                         "\x1b[18~",
                                         "\x1b[19~",
                                         "\x1b[20~",
                                         "\x1b[21~",
                                         "\x1b[1;2P",
                                         "\x1b[25~",
                                         "\x1bm",
                                         "\x1bM",
                                         "\x1bx",
                                         "\x1bn",
                                         "\x1bi",
                                         "\x1bp",
                                         "\x1b"
                                         "f",
                                         "\x1b"
                                         "b",
                                         "\x1b[H",
                                         "\x1b[1~",
                                         "\x1b[A",
                                         "\x1b[B",
                                         "\x1bOA",
                                         "\x9b"
                                         "15~",
                                         "\x9b"
                                         "21~",
                                         "\x9b"
                                         "A",
                                         "\x8fP",
                                         "\x9b"
                                         "1;3D",
                                         std::string("\0\x3f", 2),
                                         std::string("\0\x44", 2),
                                         std::string("\0\x32", 2),
                                         std::string("\0\x48", 2),
                                         "\x03",
                                         "\x1a",
                                         "\x1c",
                                         "\x7f",
                                         "\x1b\x1b"
                                         "[21~"};
  for (const std::string& k : keys) ASSERT_TRUE(caller.send(k));
  caller.send("\r");
  caller.read_available();
  EXPECT_EQ(door.wait_exit(30s), 0) << caller.transcript();
  caller.read_available();

  EXPECT_FALSE(fs::exists(shell_ran)) << caller.transcript();
  const std::string seen = caller.transcript();
  for (const char* sign : {"CHAT", "Type EXIT", "asked you to leave", "Sysop", "Node "})
    EXPECT_EQ(seen.find(sign), std::string::npos) << sign;
  const std::string log = board.caller_log();
  for (const char* sign : {"Sysop", "CHAT", "Disconnect", "Lock-Out"})
    EXPECT_EQ(log.find(sign), std::string::npos) << sign << "\n" << log;
  // Nothing a sysop's key changes: the caller's switches and time, the
  // record's security.
  const DoorFile door_file_after = board.door_file();
  EXPECT_EQ(door_file_after.printer(), door_file_before.printer());
  EXPECT_EQ(door_file_after.page_bell(), door_file_before.page_bell());
  EXPECT_EQ(door_file_after.caller_alarm(), door_file_before.caller_alarm());
  EXPECT_EQ(door_file_after.display(), door_file_before.display());
  EXPECT_EQ(door_file_after.sysop_next(), door_file_before.sysop_next());
  EXPECT_EQ(door_file_after.credit_minutes(), door_file_before.credit_minutes());
  EXPECT_EQ(door_file_after.graphics(), door_file_before.graphics());
  EXPECT_EQ(board.user(2).security_level(), user_before.security_level());
  for (const auto& entry : fs::directory_iterator(board.door_dir()))  // no capture file
    EXPECT_NE(entry.path().extension(), ".OUT") << entry.path();
}

// A board whose presence line (the sysop's own text) waits for Enter at
// "Press (Enter) to continue:", where the caller's first word is
// translated: RUN runs a program with the caller's further words.
struct ExecBoard {
  ExecBoard() {
    DoorConfig c = board.config();
    c.set_show_wall(false);
    c.set_sysop_away_text("@WAIT@");
    c.set_sysop_home_text("@WAIT@");
    board.set_config(c);
    WallBoard::write(board.path("DOOR/PROXMORE"), "0 RUN EXEC-" + board.path("run.sh") + "\r\n");
  }
  // Runs the door to the prompt and types `line` there.
  void type_at_prompt(VirtualCaller& caller, DoorProcess& door, const std::string& line) {
    ASSERT_NE(caller.read_until("continue:").find("continue:"), std::string::npos)
        << caller.transcript() << door.output();
    caller.read_until(" ");
    caller.send(line + "\r");
  }
  WallBoard board;
};

// The caller's words reach the program as its arguments, one each, and
// never as the command interpreter's syntax: no separator, substitution,
// quote or escape of theirs is acted on, nor one that a macro they typed
// brings in (the caller's own name holds some).
TEST(CallerReach, WordsForAProgramAreArgumentsAndNeverSyntax) {
  ExecBoard exec;
  WallBoard& board = exec.board;
  const std::string args = board.path("ARGS");
  write_script(board.path("run.sh"), "printf '%s\\n' \"$#\" \"$@\" >'" + args + "'\n");
  // A program the caller would like to run: it leaves a mark if it runs.
  fs::create_directories(board.path("bin"));
  const std::string pwned = board.path("PWNED");
  write_script(board.path("bin/PWN"), "touch '" + pwned + "'\n");
  const std::string name = "A;PWN $(PWN)";
  UserRecord u = board.user(2);
  u.set_user_name(name);
  board.set_user(2, u);
  DoorFile f = board.door_file();
  f.set_full_name(name);
  std::string sys = WallBoard::read(board.path("PCB/PCBOARD.SYS"));
  std::copy_n(f.primary.begin(), std::min(sys.size(), f.primary.size()), sys.begin());
  WallBoard::write(board.path("PCB/PCBOARD.SYS"), sys);

  VirtualCaller caller;
  DoorProcess::Options o = board.door();
  o.env.emplace_back("COMSPEC", "/bin/sh");
  o.env.emplace_back("PATH", board.path("bin") + ":/usr/bin:/bin");
  DoorProcess door(caller, o);
  exec.type_at_prompt(caller, door, "run a&pwn `pwn` 'pwn' \"$(pwn)\" \\ $NAME$ |pwn >o b\npwn");
  ASSERT_TRUE(appears(args)) << caller.transcript();
  caller.hang_up();
  EXPECT_EQ(door.wait_exit(30s), 0);

  EXPECT_EQ(WallBoard::read(args),
            "9\nA&PWN\n`PWN`\n'PWN'\n\"$(PWN)\"\n\\\n" + name + "\nPWN\nO\nBPWN\n");
  EXPECT_FALSE(fs::exists(pwned));
}

}  // namespace
}  // namespace wn::test
