// The door on the lines real hosts give it: a handed-over socket spoken to
// by a real telnet client, a connection back to the host's port, and a
// caller whose terminal decodes UTF-8.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "tests/e2e/wall_board.h"
#include "tests/support/telnet_client.h"
#include "tests/support/text_count.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

// The text a terminal shows, without the sequences that colour it.
std::string without_escapes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\x1b') {
      out += s[i];
      continue;
    }
    while (i < s.size() && !std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
  }
  return out;
}

TEST(CallerLine, TelnetClientOnAHandedOverSocket) {
  WallBoard board;
  DoorConfig config = board.config();
  config.set_ask_unvalidated(true);  // a question answered by one key
  board.set_config(config);
  UserRecord user = board.user(2);
  user.set_security_level(10);
  user.set_times_on(2);
  board.set_user(2, user);

  Listener host;
  TelnetClient client(host.port());
  const int socket_fd = host.accept_one(true);
  ASSERT_GE(socket_fd, 0);
  DoorProcess::Options o = board.door();
  o.env.emplace_back("COMDEV", "telnet:" + std::to_string(socket_fd));
  DoorProcess door(o);
  close(socket_fd);  // the door has it now
  VirtualCaller caller(client.take_terminal(), VirtualCaller::Kind::pty);

  std::string seen = caller.read_until(cp437("» "));
  ASSERT_NE(seen.find("finished evaluating"), std::string::npos) << seen;
  caller.send("y");  // no Enter: the client sends each key as it is typed
  seen = caller.read_until("add a Wallnote? ");
  ASSERT_NE(seen.find("add a Wallnote? "), std::string::npos) << seen;
  caller.read_until(": ");
  caller.send("y\r");
  seen = caller.read_until("-)");
  ASSERT_NE(seen.find("-)"), std::string::npos) << seen;
  caller.send("Hello over telnet\r");
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  caller.wait_for_hang_up();

  // Stored once, exactly as typed; seen once (the door's echo, no local one).
  const std::string wall = WallBoard::read(board.wall_file());
  EXPECT_EQ(count_of(wall, "Hello over telnet"), 1u) << wall;
  const std::string screen = caller.transcript();
  EXPECT_EQ(count_of(without_escapes(screen), "Hello over telnet"), 1u) << screen;
  // No negotiation byte came back as an echoed key or reached the screen.
  EXPECT_EQ(screen.find("&&"), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\xff'), std::string::npos);
  EXPECT_NE(screen.find("Your wallnote has been added!"), std::string::npos) << screen;
}

TEST(CallerLine, ConnectBackToTheHostsPortRunsAWholeCall) {
  WallBoard board;
  Listener host;
  DoorProcess::Options o = board.door();
  o.env.emplace_back("COMDEV", "tcp:127.0.0.1:" + std::to_string(host.port()));
  DoorProcess door(o);
  const int fd = host.accept_one(false);
  ASSERT_GE(fd, 0) << door.output();
  VirtualCaller caller(fd, VirtualCaller::Kind::socket);

  std::string seen = caller.read_until("add a Wallnote? ");
  ASSERT_NE(seen.find("add a Wallnote? "), std::string::npos) << seen;
  caller.send("N\r");
  EXPECT_TRUE(caller.wait_for_hang_up());
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  EXPECT_NE(caller.transcript().find("SysOp is"), std::string::npos);
}

TEST(CallerLine, NobodyAtTheHostsPortIsACantOpen) {
  WallBoard board;
  int port;
  {
    Listener gone;
    port = gone.port();
  }
  DoorProcess::Options o = board.door();
  o.env.emplace_back("COMDEV", "tcp:127.0.0.1:" + std::to_string(port));
  DoorProcess door(o);
  EXPECT_EQ(door.wait_exit(60s), 99) << door.output();  // the fatal stop takes its time
  EXPECT_NE(
      WallBoard::read(board.path("DOOR/$door.err")).find("tcp:127.0.0.1:" + std::to_string(port)),
      std::string::npos);
}

// True when every byte belongs to a well-formed UTF-8 character.
bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80             ? 1
                 : (b & 0xE0) == 0xC0 ? 2
                 : (b & 0xF0) == 0xE0 ? 3
                 : (b & 0xF8) == 0xF0 ? 4
                                      : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

TEST(CallerLine, Utf8CallerGetsGlyphsAndTypesThemBack) {
  WallBoard board({"--nodes", "3"});
  DoorConfig c = board.config();
  c.set_show_stats(true);
  c.set_stats_design(1);
  board.set_config(c);
  // The host lets accented letters into typed lines (PCBOARD.DAT line 71).
  std::string pcb = WallBoard::read(board.path("PCB/PCBOARD.DAT"));
  size_t line = 0;
  for (int n = 1; n < 71; ++n) line = pcb.find('\n', line) + 1;
  pcb.replace(line, pcb.find('\r', line) - line, "-1");
  WallBoard::write(board.path("PCB/PCBOARD.DAT"), pcb);
  DoorProcess::Options o = board.door();
  o.env.emplace_back("CALLER_CHARSET", "utf8");
  VirtualCaller caller;
  DoorProcess door(caller, o);

  caller.read_until("advance past stats");
  caller.send("\r");
  caller.read_until("Enter");
  caller.send("\r");
  caller.read_until("add a Wallnote? ");
  caller.read_until(": ");
  caller.send("y\r");
  caller.read_until("-)");
  caller.send("Caf\xC3\xA9 \xF0\x9F\x98\x80ok\r");  // an emoji has no code page 437 form
  EXPECT_TRUE(caller.wait_for_hang_up());
  EXPECT_EQ(door.wait_exit(), 0) << door.output();

  const std::string seen = caller.transcript();
  EXPECT_TRUE(valid_utf8(seen));
  EXPECT_NE(seen.find("User Logon Status"), std::string::npos);  // the stat screen
  EXPECT_NE(seen.find("┌──────────────"), std::string::npos);
  EXPECT_NE(seen.find("▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄"), std::string::npos);  // the wall heading
  std::string rule;
  for (int i = 0; i < 65; ++i) rule += "─";
  EXPECT_NE(seen.find(rule), std::string::npos);                        // the node panel
  EXPECT_NE(without_escapes(seen).find("Café ok"), std::string::npos);  // the echo
  EXPECT_NE(WallBoard::read(board.wall_file()).find("Caf\x82 ok"), std::string::npos);
}

// The rows a UTF-8 terminal shows for `bytes`, as the terminal emulator
// pyte renders them (tests/support/utf8_terminal.py).
std::vector<std::string> utf8_terminal_rows(const std::string& bytes) {
  char name[] = "/tmp/wn-screen-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return {};
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  std::vector<std::string> rows;
  const std::string command =
      "/usr/bin/python3 " + std::string(WN_SOURCE_DIR) + "/tests/support/utf8_terminal.py " + name;
  if (FILE* p = written ? popen(command.c_str(), "r") : nullptr) {
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
      std::string row(line);
      if (!row.empty() && row.back() == '\n') row.pop_back();
      rows.push_back(row);
    }
    pclose(p);
  }
  unlink(name);
  return rows;
}

// A refused control key is answered with three flashed arrows and the
// backspaces over them: a UTF-8 caller gets the arrows too, so the
// backspaces take nothing of the prompt away.
TEST(CallerLine, Utf8CallersRefusedKeyLeavesThePromptIntact) {
  ASSERT_EQ(std::system("/usr/bin/python3 -c 'import pyte' 2>/dev/null"), 0)
      << "python3-pyte is missing: make deps installs it";
  for (const char* key : {"\x18", "\x03"}) {  // Ctrl-X, Ctrl-C
    SCOPED_TRACE(key[0] == '\x18' ? "Ctrl-X" : "Ctrl-C");
    WallBoard board;
    DoorProcess::Options o = board.door();
    o.env.emplace_back("CALLER_CHARSET", "utf8");
    VirtualCaller caller;
    DoorProcess door(caller, o);
    caller.read_until("add a Wallnote? ");
    caller.read_until(": ");
    caller.send(key);
    const std::string flash = caller.read_until("   \b\b\b");
    ASSERT_TRUE(flash.ends_with("   \b\b\b")) << flash;
    EXPECT_NE(flash.find("↑↑↑\b\b\b"), std::string::npos) << flash;
    const std::vector<std::string> rows = utf8_terminal_rows(caller.transcript());
    bool found = false;
    for (const std::string& row : rows) {
      if (row.find("add a Wallnote?") == std::string::npos) continue;
      found = true;
      EXPECT_EQ(row, "Would you like to add a Wallnote? [No]:");
    }
    EXPECT_TRUE(found) << caller.transcript();
    caller.send("N\r");
    EXPECT_TRUE(caller.wait_for_hang_up());
    EXPECT_EQ(door.wait_exit(), 0) << door.output();
  }
}

// A caller's cursor key at the wallnote prompt (ESC [ A from a modern
// terminal) types nothing into the wallnote.
TEST(CallerLine, CursorKeysTypeNothingIntoTheWallnote) {
  WallBoard board;
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  caller.read_until("add a Wallnote? ");
  caller.read_until(": ");
  caller.send("y\r");
  ASSERT_TRUE(caller.read_until("-)").ends_with("-)")) << caller.transcript();
  caller.send("\x1b[AHello\x1b[D\x1bOB there\r");
  EXPECT_TRUE(caller.wait_for_hang_up());
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  const std::string wall = WallBoard::read(board.wall_file());
  EXPECT_NE(wall.find("Hello there"), std::string::npos) << wall;
  EXPECT_EQ(wall.find('['), std::string::npos) << wall;
}

// A telnet caller who drops at a prompt (the client killed, its connection
// closed): the line has no modem, so there is no second of grace and no
// wait for one; the door has written the logoff lines, the user record
// and the door file and is gone within a second.
TEST(CallerLine, ATelnetCallerWhoDropsIsLoggedOffWithinASecond) {
  WallBoard board;
  UserRecord user = board.user(2);
  user.set_last_date_on("900101");
  board.set_user(2, user);
  Listener host;
  std::optional<TelnetClient> client(std::in_place, host.port());
  const int socket_fd = host.accept_one(true);
  ASSERT_GE(socket_fd, 0);
  DoorProcess::Options o = board.door();
  o.env.emplace_back("COMDEV", "telnet:" + std::to_string(socket_fd));
  DoorProcess door(o);
  close(socket_fd);
  VirtualCaller caller(client->take_terminal(), VirtualCaller::Kind::pty);
  caller.read_until("add a Wallnote? ");
  ASSERT_TRUE(caller.read_until(": ").ends_with(": ")) << caller.transcript();

  const auto dropped = std::chrono::steady_clock::now();
  client.reset();  // the caller's telnet is gone, and its connection with it
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  const auto took = std::chrono::steady_clock::now() - dropped;
  EXPECT_LT(took, std::chrono::seconds(1));
  RecordProperty(
      "drop_to_exit_ms",
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));

  const std::string log = board.caller_log();
  const size_t lost = log.find("      Carrier Lost ...");
  ASSERT_NE(lost, std::string::npos) << log;
  EXPECT_NE(log.find("      Minutes Used: ", lost), std::string::npos) << log;
  EXPECT_NE(log.find(" ALICE ARCHER Off Abnormally", lost), std::string::npos) << log;
  EXPECT_NE(log.find(std::string(62, '*') + "\r\n", lost), std::string::npos) << log;
  EXPECT_NE(board.user(2).last_date_on(), "900101");
  EXPECT_EQ(WallBoard::read(board.path("PCB/PCBOARD.SYS")).substr(9, 56), std::string(56, ' '));
}

// The caller's side closed (a half-close: the door can still write): the
// door drops the line within a second, and by then the host already has
// the records, so a host that waits for the connection finds them written.
TEST(CallerLine, TheRecordsAreWrittenBeforeTheLineIsDropped) {
  WallBoard board;
  UserRecord user = board.user(2);
  user.set_last_date_on("900101");
  board.set_user(2, user);
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  caller.read_until("add a Wallnote? ");
  ASSERT_TRUE(caller.read_until(": ").ends_with(": ")) << caller.transcript();
  const auto closed = std::chrono::steady_clock::now();
  ASSERT_EQ(shutdown(caller.caller_fd(), SHUT_WR), 0);
  ASSERT_TRUE(caller.wait_for_hang_up());
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(1));
  EXPECT_NE(board.user(2).last_date_on(), "900101");
  EXPECT_EQ(WallBoard::read(board.path("PCB/PCBOARD.SYS")).substr(9, 56), std::string(56, ' '));
  EXPECT_NE(board.caller_log().find(" ALICE ARCHER Off Abnormally"), std::string::npos);
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
}

TEST(CallerLine, AutoAsksTheTerminalAndGoesByItsAnswer) {
  struct Case {
    const char* answer;  // nullptr: the terminal does not answer
    bool utf8;
  } cases[] = {
      {"\x1b[7;2R", true},   // the two bytes took one column
      {"\x1b[7;3R", false},  // two columns: code page 437
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer + 1 : "no answer");
    WallBoard board;
    DoorProcess::Options o = board.door();
    o.env.emplace_back("CALLER_CHARSET", "auto");
    VirtualCaller caller;
    DoorProcess door(caller, o);
    std::string probe = caller.read_until("\x1b[6n");
    EXPECT_EQ(probe, "\r\xC3\xA9\x1b[6n");
    if (c.answer) caller.send(c.answer);
    std::string seen = caller.read_until("add a Wallnote? ");
    ASSERT_NE(seen.find("add a Wallnote? "), std::string::npos) << seen;
    EXPECT_EQ(seen.rfind("\r      \r", 0), 0u);  // the probe is blanked first
    caller.send("N\r");
    EXPECT_TRUE(caller.wait_for_hang_up());
    EXPECT_EQ(door.wait_exit(), 0) << door.output();
    const std::string all = caller.transcript();
    EXPECT_EQ(all.find("▄▄▄▄") != std::string::npos, c.utf8);
    EXPECT_EQ(all.find(cp437("▄▄▄▄")) != std::string::npos, !c.utf8);
  }
}

}  // namespace
}  // namespace wn::test
