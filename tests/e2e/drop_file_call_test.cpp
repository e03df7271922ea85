// Calls on hosts that leave only a drop file: no host tree anywhere, the
// caller's facts from DOOR32.SYS or DOOR.SYS, the door's own files and log;
// a real telnet client on the socket a DOOR32.SYS names.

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
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/door_config.h"
#include "tests/e2e/screens_call.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/telnet_client.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

namespace fs = std::filesystem;

// A fatal stop pauses 15 seconds for the sysop; run fatal cases fast.
constexpr const char* kFastClock = "@2026-01-15 12:00:00 x50";
constexpr const char* kNoon = "@2026-01-15 12:00:00";

class DropHost {
 public:
  // `kind` door32 or doorsys; `comm` the line the file names.
  DropHost(const std::string& kind, const std::string& comm)
      : bbs({"--dropfile", kind, "--comm", comm, "--handle", "3", "--screens", "off"}) {
    DoorConfig c = config();
    c.set_min_security(0);
    c.set_ask_unvalidated(false);
    set_config(c);
  }

  DoorConfig config() const { return bbs.door_config(); }
  void set_config(const DoorConfig& c) const { bbs.set_door_config(c); }
  std::string drop_rel() const { return bbs.drop_file().substr(bbs.root().size() + 1); }

  // The door as such a host starts it: its configuration and the drop
  // file's path; the caller's socket at descriptor 3, COMDEV set or not.
  DoorProcess::Options door(bool set_comdev, const char* faketime = kNoon) const {
    DoorProcess::Options o;
    o.args = {"WALLNOTE.CNF", bbs.drop_file()};
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    o.env.emplace_back("ASAN_OPTIONS",
                       asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0");
    o.cwd = bbs.door_dir();
    o.faketime = faketime;
    o.set_comdev = set_comdev;
    return o;
  }

  // Every file under the tree, by its path below the root.
  std::set<std::string> files() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(bbs.root()))
      if (e.is_regular_file()) out.insert(e.path().string().substr(bbs.root().size() + 1));
    return out;
  }

  SampleBbs bbs;
};

// The text the caller's screen shows at a cursor place: what follows the
// place's cursor move, colour changes skipped, up to the next sequence.
std::string value_at(const std::string& seen, const std::string& place) {
  size_t at = seen.find("\x1b[" + place + "f");
  if (at == std::string::npos) return "<no " + place + ">";
  at += place.size() + 3;
  while (at < seen.size() && seen[at] == '\x1b') {
    size_t end = at + 1;
    while (end < seen.size() && !std::isalpha(static_cast<unsigned char>(seen[end]))) ++end;
    if (end >= seen.size() || seen[end] != 'm') break;
    at = end + 1;
  }
  return seen.substr(at, seen.find('\x1b', at) - at);
}

TEST(DropFileCall, DoorSysCallerSeesStatDesignOneWithTheFilesFacts) {
  DropHost host("doorsys", "1");
  DoorConfig c = host.config();
  c.set_show_stats(true);
  c.set_stats_design(1);
  host.set_config(c);
  const std::string drop_before = host.bbs.read(host.drop_rel());

  VirtualCaller caller;
  DoorProcess door(caller, host.door(true));  // COMDEV as the host set it
  caller.read_until("advance past stats");
  caller.send("\r");
  std::string seen = caller.read_until("Enter");
  caller.send("\r");
  EXPECT_TRUE(caller.wait_for_hang_up());
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  seen = caller.transcript();

  EXPECT_EQ(value_at(seen, "6;49"), "ALICE ARCHER");     // Handle
  EXPECT_EQ(value_at(seen, "7;52"), "SPRINGFIELD, IL");  // User Note: the location
  EXPECT_EQ(value_at(seen, "10;53"), "20");              // Sec. Level
  EXPECT_EQ(value_at(seen, "9;52"), "60");               // Time Left
  EXPECT_EQ(value_at(seen, "12;52"), "1");               // On Node #
  EXPECT_EQ(value_at(seen, "11;52"), "12-31-99");        // Exp. Date
  // The host names no conference: no line about joining one.
  EXPECT_EQ(seen.find("has been joined"), std::string::npos);
  // The page bell is on (line 8): the sysop is at home.
  EXPECT_NE(seen.find("The SysOp is at home"), std::string::npos) << plain(seen);

  EXPECT_EQ(host.bbs.read(host.drop_rel()), drop_before);
  EXPECT_EQ(host.files().count("DOOR/WALLNOTE.LOG"), 1u);
}

// Each unusable drop file stops the door, naming the file and the line.
TEST(DropFileCall, UnusableDropFilesStopNamingFileAndLine) {
  struct Case {
    const char* kind;
    std::string bytes;
    std::string message;
  };
  std::string binary(
      "\x7f"
      "ELF\x02\x01\x01\0\0\0",
      10);
  const std::vector<Case> cases = {
      {"door32", "", "line 1 is missing"},
      {"doorsys", "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nN\r\nY\r\nY\r\nALICE ARCHER\r\n",
       "line 11 is missing"},
      {"door32", binary, "line 1 holds bytes that are not text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    DropHost host(c.kind, "2");
    host.bbs.write(host.drop_rel(), c.bytes);
    VirtualCaller caller;
    DoorProcess door(caller, host.door(false, kFastClock));
    EXPECT_EQ(door.wait_exit(std::chrono::seconds(30)), 99) << door.output();
    std::string err = host.bbs.read("DOOR/$door.err");
    EXPECT_NE(err.find("Drop file " + host.bbs.drop_file() + ", " + c.message), std::string::npos)
        << err;
  }
}

// A host that hands over a telnet socket and describes it in DOOR32.SYS:
// the caller adds a wallnote and is greeted by the file's name; the next
// caller sees the note and the first caller in the list. No host file is
// made, read back or changed.
TEST(DropFileCall, Door32SocketCallAddsAWallnoteTheNextCallerSees) {
  DropHost host("door32", "2");
  DoorConfig c = host.config();
  c.set_show_wall(true);
  c.set_wall_size(16);
  c.set_show_callers(true);
  host.set_config(c);
  const std::string drop = host.bbs.read(host.drop_rel());
  const std::set<std::string> before = host.files();

  {
    VirtualCaller caller;
    DoorProcess door(caller, host.door(false));
    caller.read_until("add a Wallnote? ");
    caller.read_until(": ");
    caller.send("Y\r");
    caller.read_until("-)");
    caller.send("Hello from a drop-file host\r");
    std::string seen = caller.read_until("Good afternoon, Alice Archer.");
    EXPECT_NE(seen.find("Good afternoon, Alice Archer."), std::string::npos) << plain(seen);
    EXPECT_TRUE(caller.wait_for_hang_up());
    EXPECT_EQ(door.wait_exit(), 0) << door.output();
  }
  EXPECT_EQ(host.bbs.read(host.drop_rel()), drop);
  std::set<std::string> made;
  for (const std::string& f : host.files())
    if (!before.count(f)) made.insert(f);
  // The shared files' lock files stay beside them.
  EXPECT_EQ(made, (std::set<std::string>{"DOOR/.WALLNOTE.CLL.lock", "DOOR/.WALLNOTE.DAT.lock",
                                         "DOOR/WALLNOTE.CLL", "DOOR/WALLNOTE.LOG"}));
  EXPECT_NE(host.bbs.read("DOOR/WALLNOTE.LOG").find("Wallnote Added!"), std::string::npos);

  std::string next = drop;
  next.replace(next.find("ALICE ARCHER"), 12, "BOB BAKER");
  host.bbs.write(host.drop_rel(), next);
  VirtualCaller caller;
  DoorProcess door(caller, host.door(false));
  std::string wall = caller.read_until("add a Wallnote? ");
  EXPECT_NE(wall.find("Hello from a drop-file host"), std::string::npos) << plain(wall);
  caller.read_until(": ");
  caller.send("N\r");
  std::string rest = caller.read_until("Good afternoon, Bob Baker.");
  EXPECT_NE(rest.find("Good afternoon, Bob Baker."), std::string::npos) << plain(rest);
  EXPECT_TRUE(caller.wait_for_hang_up());
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  std::string list = plain(caller.transcript());
  EXPECT_NE(list.find("[1]"), std::string::npos) << list;
  EXPECT_NE(list.find("Alice Archer from"), std::string::npos) << list;
  // No page bell in this layout: the away text.
  EXPECT_NE(list.find("The SysOp is away"), std::string::npos) << list;
}

// A caller who hangs up ends the call as ever (the log's logoff lines, exit
// 0), and still nothing goes to the host.
TEST(DropFileCall, HangingUpEndsTheCallWithoutWritingToTheHost) {
  DropHost host("door32", "2");
  DoorConfig c = host.config();
  c.set_show_wall(true);
  host.set_config(c);
  const std::string drop = host.bbs.read(host.drop_rel());

  VirtualCaller caller;
  DoorProcess door(caller, host.door(false));
  caller.read_until("add a Wallnote? ");
  caller.hang_up();
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  EXPECT_EQ(host.bbs.read(host.drop_rel()), drop);
  const std::string log = host.bbs.read("DOOR/WALLNOTE.LOG");
  EXPECT_NE(log.find("(1) ALICE ARCHER Off Abnormally"), std::string::npos) << log;
  for (const std::string& f : host.files())
    EXPECT_TRUE(f.starts_with("DOOR/") || f == host.drop_rel()) << f;
}

// A real telnet client on a raw socket a host accepted and handed over
// with telnet still on it: COMDEV=telnet:N says so, whatever DOOR32.SYS's
// line 2 holds (a host's own telnet sockets are tests/e2e/linux_hosts_test.cpp).
TEST(DropFileCall, TelnetClientOnARawSocketNamedByComdev) {
  DropHost host("door32", "2");
  DoorConfig c = host.config();
  c.set_show_wall(true);
  c.set_wall_size(16);
  host.set_config(c);

  Listener listener;
  TelnetClient client(listener.port());
  const int socket_fd = listener.accept_one(true);
  ASSERT_GE(socket_fd, 0);
  std::string drop = host.bbs.read(host.drop_rel());
  drop.replace(drop.find("\r\n3\r\n"), 5, "\r\n-1\r\n");
  host.bbs.write(host.drop_rel(), drop);
  DoorProcess::Options o = host.door(false);
  o.env.emplace_back("COMDEV", "telnet:" + std::to_string(socket_fd));
  DoorProcess door(o);
  close(socket_fd);  // the door has it now
  VirtualCaller caller(client.take_terminal(), VirtualCaller::Kind::pty);

  std::string seen = caller.read_until("add a Wallnote? ");
  ASSERT_NE(seen.find("add a Wallnote? "), std::string::npos) << seen;
  caller.read_until(": ");
  caller.send("y\r");
  seen = caller.read_until("-)");
  ASSERT_NE(seen.find("-)"), std::string::npos) << seen;
  caller.send("Hello by telnet\r");
  seen = caller.read_until("Good afternoon, Alice Archer.");
  EXPECT_NE(seen.find("Good afternoon, Alice Archer."), std::string::npos) << plain(seen);
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  const std::string wall = host.bbs.read("DOOR/WALLNOTE.DAT");
  EXPECT_NE(wall.find("Hello by telnet\r\n"), std::string::npos) << wall;
}

}  // namespace
}  // namespace wn::test
