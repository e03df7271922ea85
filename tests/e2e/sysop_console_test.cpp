// The sysop at the console while a caller is on the line: the door runs in
// a tmux pane (a real pseudo-terminal as its controlling terminal, 80x25),
// the test presses the sysop's keys there and reads the screen the door
// paints, and plays the caller on a loopback socket at the same time.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/e2e/wall_board.h"
#include "tests/support/sysop_pty.h"
#include "tests/support/telnet_client.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWait = std::chrono::seconds(30);

// The caller's end of a loopback connection the door makes from its pane.
class LoopbackCaller {
 public:
  ~LoopbackCaller() {
    if (fd_ >= 0) close(fd_);
  }
  int port() const { return listener_.port(); }
  bool accept_door() {
    fd_ = listener_.accept_one(false, static_cast<int>(std::chrono::milliseconds(kWait).count()));
    return fd_ >= 0;
  }
  // Reads until `text` has arrived after what earlier calls consumed,
  // looking at the text without its colour sequences.
  bool read_until(const std::string& text, std::chrono::milliseconds wait = kWait) {
    const auto end = Clock::now() + wait;
    for (;;) {
      size_t at = plain_.find(text, consumed_);
      if (at != std::string::npos) {
        consumed_ = at + text.size();
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0 || !pump(static_cast<int>(left))) return false;
    }
  }
  bool wait_hang_up() {
    const auto end = Clock::now() + kWait;
    while (Clock::now() < end) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (!pump(static_cast<int>(left))) return true;
    }
    return false;
  }
  void send(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  const std::string& transcript() const { return transcript_; }

 private:
  bool pump(int wait_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) != 1) return true;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    transcript_.append(buf, static_cast<size_t>(n));
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\x1b')
        in_escape_ = true;
      else if (!in_escape_)
        plain_ += c;
      else if (std::isalpha(static_cast<unsigned char>(c)))
        in_escape_ = false;
    }
    return true;
  }
  Listener listener_;
  int fd_ = -1;
  std::string transcript_;
  std::string plain_;
  bool in_escape_ = false;
  size_t consumed_ = 0;
};

// The door on `board` in the pane, its line a loopback connection to `caller`;
// its exit code goes to door.exit.
void start_door(const WallBoard& board, LoopbackCaller& caller, Pane& pane,
                const std::string& first_question = "add a Wallnote? ") {
  const std::string script = board.path("run-door.sh");
  {
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::ofstream s(script);
    s << "exec 3<>/dev/tcp/127.0.0.1/" << caller.port() << "\n"
      << "cd '" << board.door_dir() << "'\n"
      << "export COMDEV=fd:3 DOSDRIVE_C='" << board.path("") << "' COMSPEC=/bin/sh PS1='sysop$ '\n"
      << "export ASAN_OPTIONS='" << (asan ? asan : "") << "'\n"
      << "'" << WN_BUILD_DIR << "/wallnote' NONE 'C:\\PCB' 2>'" << board.path("door.err") << "'\n"
      << "echo $? >'" << board.path("door.exit") << "'\n";
  }
  ASSERT_TRUE(pane.start(script));
  ASSERT_TRUE(caller.accept_door());
  ASSERT_TRUE(caller.read_until(first_question)) << caller.transcript();
}

std::string exit_code(const WallBoard& board) {
  const auto end = Clock::now() + kWait;
  while (WallBoard::read(board.path("door.exit")).empty() && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return WallBoard::read(board.path("door.exit"));
}

TEST(SysopConsole, ChatShellAndNodeListWithACallerOnTheLine) {
  if (command_output("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  WallBoard board({"--nodes 3", "--node-states DA_"});
  LoopbackCaller caller;
  Pane pane(board.path(""));
  start_door(board, caller, pane);
  if (HasFatalFailure()) return;

  // F10: a chat both ways; the caller's keys and the sysop's reach both ends.
  pane.keys("F10");
  ASSERT_TRUE(pane.shows("Press (ESC) to exit chat mode.")) << pane.screen();
  ASSERT_TRUE(caller.read_until("CHAT active"));
  caller.send("hello ");
  ASSERT_TRUE(pane.shows("hello")) << pane.screen();
  pane.type("hi there");
  ASSERT_TRUE(caller.read_until("there")) << caller.transcript();
  ASSERT_TRUE(pane.shows("hello hi there"));
  caller.send("\x1b");  // the caller's ESC does not end it
  pane.keys("Escape");
  ASSERT_TRUE(caller.read_until("CHAT ended")) << caller.transcript();

  // F5: the sysop's shell on this terminal, and back to a repainted door.
  pane.keys("F5");
  ASSERT_TRUE(pane.shows("Type EXIT to return to Wallnote (exit or Ctrl-D)")) << pane.screen();
  ASSERT_TRUE(pane.shows("sysop$")) << pane.screen();
  pane.type("echo shell-$((6*7))");
  pane.keys("Enter");
  ASSERT_TRUE(pane.shows("shell-42")) << pane.screen();
  pane.keys("C-d");
  ASSERT_TRUE(pane.shows("Sysop back from DOS")) << pane.screen();
  ASSERT_TRUE(pane.shows("(Home)=Help")) << pane.screen();  // the status line is painted again
  // It names the door as the main sequence calls it, not as it was started.
  EXPECT_NE(pane.row(24).find(" Wallnote "), std::string::npos) << pane.screen();
  EXPECT_EQ(pane.screen().find("shell-42"), std::string::npos);
  ASSERT_TRUE(caller.read_until("Sysop back from DOS"));

  // Alt-M: the node list, to the caller and on the screen.
  pane.keys("M-m");
  ASSERT_TRUE(caller.read_until("Available for Chat")) << caller.transcript();
  ASSERT_TRUE(pane.shows("Available for Chat")) << pane.screen();

  // The caller is still there and finishes the door.
  ASSERT_TRUE(caller.read_until("add a Wallnote? ")) << caller.transcript();
  caller.send("N\r");
  EXPECT_TRUE(caller.wait_hang_up());
  EXPECT_EQ(exit_code(board), "0\n") << WallBoard::read(board.path("door.err"));
}

// The sysop's arrows at the wall question: the caller's time changes at
// once, for the host, and the question still waits
// for the caller's own answer. Up gives 5 minutes; Down takes 5, or 1 when
// fewer than 5 are left.
TEST(SysopConsole, ArrowsChangeTheCallersTimeWhileTheQuestionWaits) {
  if (command_output("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* name;
    std::vector<std::string> board;
    const char* key;
    int change;
    bool unvalidated;  // asked first whether to go on: one key answers
  } cases[] = {
      {"up", {}, "Up", 5, false},
      {"down", {}, "Down", -5, false},
      {"down under 5 minutes", {"--minutes 8"}, "Down", -1, false},
      {"up at the one-key question", {}, "Up", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WallBoard board(c.board);
    if (c.unvalidated) {
      DoorConfig config = board.config();
      config.set_ask_unvalidated(true);
      board.set_config(config);
      UserRecord user = board.user(2);
      user.set_security_level(10);
      user.set_times_on(2);
      board.set_user(2, user);
    }
    LoopbackCaller caller;
    Pane pane(board.path(""));
    start_door(board, caller, pane, c.unvalidated ? "continue logging on? " : "add a Wallnote? ");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pane.shows("(Home)=Help")) << pane.screen();
    // The door takes the sysop's keys in order: once Home's help page is
    // up, the arrow has acted.
    pane.keys(c.key + std::string(" Home"));
    ASSERT_TRUE(pane.shows("F2=Lkout")) << pane.screen();
    // The question still waits: the door has not gone on.
    if (c.unvalidated) {
      EXPECT_FALSE(caller.read_until("add a Wallnote? ", std::chrono::milliseconds(300)));
      caller.send("y");
      ASSERT_TRUE(caller.read_until("add a Wallnote? ")) << caller.transcript();
    }
    EXPECT_FALSE(caller.read_until(", Alice Archer.", std::chrono::milliseconds(300)));
    caller.send("N\r");
    ASSERT_TRUE(caller.read_until(", Alice Archer.")) << caller.transcript();
    EXPECT_TRUE(caller.wait_hang_up());
    EXPECT_EQ(exit_code(board), "0\n") << WallBoard::read(board.path("door.err"));
    // The host gets the credit with the door file (the question's answer was
    // the caller's: no wallnote, so no other credit).
    EXPECT_EQ(board.door_file().credit_minutes(), c.change);
  }
}

// ESC at the keyboard ends a chat at once: the keyboard holds a lone ESC
// 50 ms for the rest of a sequence, and the door wakes when that is over.
// Ten chats in one call, each timed from the key to the caller's line.
TEST(SysopConsole, EscEndsAChatAtOnce) {
  WallBoard board;
  SysopPty terminal;
  VirtualCaller caller;
  DoorProcess::Options o = board.door();
  o.sysop_terminal = terminal.path();
  o.env.emplace_back("TERM", "xterm");
  DoorProcess door(caller, o);
  // The whole question, up to the colour after "[No]: ": a key that comes
  // while the question is still going out is taken before the input starts,
  // and then the question is not asked again.
  const auto question_waits = [&caller] {
    return caller.read_until("add a Wallnote? ").ends_with("add a Wallnote? ") &&
           caller.read_until(": \x1b[0;37m").ends_with(": \x1b[0;37m");
  };
  ASSERT_TRUE(question_waits()) << caller.transcript() << door.output();
  std::vector<long> latencies;
  for (int round = 0; round < 10; ++round) {
    terminal.press("\x1b[21~");  // F10
    ASSERT_TRUE(caller.read_until("breaking in for a chat...").ends_with("chat..."))
        << caller.transcript();
    const auto pressed = Clock::now();
    terminal.press("\x1b");
    ASSERT_TRUE(caller.read_until("Sysop CHAT ended").ends_with("CHAT ended"))
        << "round " << round << "\n"
        << caller.transcript();
    latencies.push_back(static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed).count()));
    ASSERT_TRUE(question_waits()) << "round " << round << "\n" << caller.transcript();
  }
  std::string figures;
  for (long ms : latencies) figures += std::to_string(ms) + " ";
  RecordProperty("esc_to_chat_ended_ms", figures);
  for (long ms : latencies) EXPECT_LT(ms, 150) << figures;
  caller.send("N\r");
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
}

TEST(SysopConsole, DisconnectShowsTheDumpScreenAndNothingAfterIt) {
  if (command_output("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  WallBoard board;
  LoopbackCaller caller;
  Pane pane(board.path(""));
  start_door(board, caller, pane);
  if (HasFatalFailure()) return;
  pane.keys("F8");
  ASSERT_TRUE(caller.read_until("The SysOp has asked you to leave.  Goodbye!"))
      << caller.transcript();
  EXPECT_TRUE(caller.wait_hang_up());
  EXPECT_EQ(exit_code(board), "0\n") << WallBoard::read(board.path("door.err"));
  // The logoff screen of an ending call sends nothing, not even its first byte.
  const std::string& all = caller.transcript();
  const std::string after = all.substr(all.rfind("Goodbye!") + 8);
  EXPECT_EQ(after.find('@'), std::string::npos) << after;
  EXPECT_NE(board.caller_log().find("Automatic Disconnect Completed!"), std::string::npos);
}

// A long listing is painted at the terminal's pace rather than string by
// string, and whatever it left unpainted is on the screen once the door
// waits for the caller.
TEST(SysopConsole, AListingIsOnTheScreenWholeWhenTheDoorWaits) {
  if (command_output("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  WallBoard board({"--users", "1501", "--unvalidated", "1500"});
  DoorConfig c = board.config();
  c.set_show_new_users(true);
  c.set_new_user_list_security(0);
  c.set_pause_after_lists(true);
  board.set_config(c);
  UserRecord u = board.user(2);
  u.set_page_length(0);
  board.set_user(2, u);
  LoopbackCaller caller;
  Pane pane(board.path(""));
  start_door(board, caller, pane);
  if (HasFatalFailure()) return;
  caller.send("N\r");
  ASSERT_TRUE(caller.read_until("New Users waiting to be validated")) << caller.transcript();
  ASSERT_TRUE(caller.read_until("Press [Enter]:")) << caller.transcript();
  EXPECT_TRUE(pane.shows("Press [Enter]:")) << pane.screen();
  caller.send("\r");
  EXPECT_TRUE(caller.wait_hang_up());
  EXPECT_EQ(exit_code(board), "0\n") << WallBoard::read(board.path("door.err"));
}

}  // namespace
}  // namespace wn::test
