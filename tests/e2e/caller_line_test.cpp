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
#include <csignal>
#include <string>

#include "common/cp437.h"
#include "tests/e2e/wall_board.h"
#include "tests/support/telnet_client.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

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
