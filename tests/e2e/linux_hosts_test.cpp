// The door started exactly as the Linux BBS hosts start it, with their own
// drop files (tests/fixtures/hosts, byte for byte): each README recipe's
// command line run as its host runs it, with the host's descriptors,
// terminal and environment, and a scripted caller reading the screens.
//
//   ENiGMA: cmd and args exec'd on a node-pty (the door's controlling
//     terminal and standard streams, TERM=xterm); io: socket has the door
//     connect back to a port the host listens on, the pty unseen.
//   Synchronet: the command line split at blanks, run in startup_dir; the
//     native socket at descriptor 14 is its passthru, which has done telnet
//     with the caller and doubles 255; Intercept I/O is a pty whose hang-up
//     is SIGHUP.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/door_config.h"
#include "door/caller_list_state.h"
#include "tests/e2e/screens_call.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/telnet_client.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(WN_SOURCE_DIR) + "/tests/fixtures/hosts/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string wallnote() { return std::string(WN_BUILD_DIR) + "/wallnote"; }

// Every occurrence of `from` replaced (a recipe's placeholders).
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

long ms_since(Clock::time_point t) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// The figures the note on the hosts gives.
void report_times(const std::string& recipe, long first_screen_ms, long return_ms) {
  std::printf("[host timing] %s: first screen %ld ms, back to the host %ld ms\n", recipe.c_str(),
              first_screen_ms, return_ms);
}

// A host's door directory with the door's configuration, and the host's
// own drop file in a node directory of its own.
class HostBoard {
 public:
  HostBoard(const std::string& fixture_name, const std::string& drop_name)
      : bbs({"--dropfile", "door32", "--comm", "2", "--handle", "3", "--screens", "off"}) {
    DoorConfig c = bbs.door_config();
    c.set_min_security(0);
    c.set_ask_unvalidated(false);
    c.set_show_wall(true);
    c.set_wall_size(16);
    c.set_show_callers(true);
    bbs.set_door_config(c);
    drop_rel = "node1/" + drop_name;
    bbs.write(drop_rel, fixture(fixture_name));
  }
  std::string drop_path() const { return bbs.path(drop_rel); }
  std::string log() const { return bbs.read("DOOR/WALLNOTE.LOG"); }

  SampleBbs bbs;
  std::string drop_rel;
};

// ENiGMA's args as a menu entry gives them, placeholders filled in.
std::vector<std::string> enigma_args(std::vector<std::string> args, const HostBoard& board,
                                     int srv_port = 0) {
  for (std::string& a : args) {
    a = replaced(a, "{dropFilePath}", board.drop_path());
    a = replaced(a, "{srvPort}", std::to_string(srv_port));
    a = replaced(a, "/usr/bin/wallnote", wallnote());
  }
  return args;
}

// Synchronet's command line with its specifiers: split at blanks and the
// first word run from PATH, as Synchronet runs a native program's line
// that holds no shell characters.
void synchronet_command(DoorProcess::Options& o, const std::string& cmd, const HostBoard& board,
                        int socket_fd = -1) {
  std::string line = replaced(cmd, "%f", board.drop_path());
  line = replaced(line, "%h", std::to_string(socket_fd));
  line = replaced(line, "/usr/bin/wallnote", wallnote());
  std::vector<std::string> words;
  for (size_t at = 0; at < line.size();) {
    const size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  o.program = words.front() == "env" ? "/usr/bin/env" : words.front();
  o.args.assign(words.begin() + 1, words.end());
}

// `wallnote --check` with the recipe's command line: the door's words with
// --check put in front.
DoorProcess::Options with_check(DoorProcess::Options o) {
  std::vector<std::string>& args = o.args;
  if (o.program == wallnote()) {
    args.insert(args.begin(), "--check");
    return o;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == wallnote()) {
      args.insert(args.begin() + static_cast<long>(i) + 1, "--check");
      return o;
    }
  }
  ADD_FAILURE() << "no wallnote in the command line";
  return o;
}

// The check run as the host would run the call; its exit code, and what
// it said in `said`.
int check_exit(DoorProcess::Options o, std::string* said = nullptr) {
  DoorProcess check(with_check(o));
  const int code = check.wait_exit().value_or(-1);
  if (said) *said = check.output();
  return code;
}

// Entry 1 of the door's caller list as "name|city|speed|node".
std::string newest_entry(const HostBoard& board) {
  const std::string bytes = board.bbs.read("DOOR/WALLNOTE.CLL");
  CallerList list;
  std::copy_n(bytes.begin(), std::min(bytes.size(), CallerList::kSize), list.bytes().begin());
  const ConstCallerEntry e = std::as_const(list).entry(1);
  auto trimmed = [](std::string t) {
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
    return t;
  };
  return trimmed(e.caller_name()) + "|" + trimmed(e.caller_city()) + "|" +
         trimmed(e.caller_speed_chars()) + "|" + std::to_string(e.caller_node());
}

// What every served call shows: a wall, the add question, the caller on
// the list at the whole speed, the logoff. The caller types Enter as
// `enter`. Returns the transcript from the first screen on.
struct Served {
  std::string seen;
  long first_screen_ms = 0;
  long return_ms = 0;
};

constexpr const char* kFirstScreen =
    "\r\n\x1b[2J\x1b[H\x1b[0;1;30m[KVZ] Wallnotes Door v1.7f (10-5-92)\r\n\r\n\r\n  \x1b[0;1m";

Served serve_to_logoff(VirtualCaller& caller, DoorProcess& door, Clock::time_point started,
                       const std::string& enter, const std::string& note,
                       const std::string& before = "") {
  Served s;
  caller.read_until("add a Wallnote? ");
  s.first_screen_ms = ms_since(started);
  caller.read_until(": ");
  caller.send("Y" + enter);
  caller.read_until("-)");
  const Clock::time_point last = Clock::now();
  caller.send(note + enter);
  EXPECT_EQ(door.wait_exit(), 0) << door.output() << plain(caller.transcript());
  s.return_ms = ms_since(last);
  caller.read_available(100ms, 1s);
  s.seen = caller.transcript();
  // The door's first bytes are its screen's, right after what the caller's
  // own program showed: no negotiation in front of it.
  EXPECT_TRUE(s.seen.starts_with(before + kFirstScreen)) << s.seen.substr(0, 200);
  // Enter as CR NUL or CR LF is one key: no refused-key flash anywhere.
  EXPECT_EQ(s.seen.find("\x18\x18\x18"), std::string::npos) << plain(s.seen);
  // No telnet command ever reaches the caller as text.
  EXPECT_EQ(s.seen.find('\xff'), std::string::npos) << plain(s.seen);
  return s;
}

// ENiGMA's io: stdio: the door on a node-pty with TERM=xterm, the caller
// typing Enter as CR NUL, with its DOOR32.SYS (2, -1, 115200) and with its
// DOOR.SYS (a city on line 11); encoding utf8 with CALLER_CHARSET=utf8, or
// the default cp437 with the door's own bytes.
TEST(LinuxHosts, EnigmaStdioServesItsDoor32AndDoorSysCallers) {
  struct Case {
    const char* drop_fixture;
    const char* drop_name;
    const char* type;
    const char* entry;      // the caller list's newest entry
    const char* list_line;  // it as the next caller's screen shows it
    const char* log_speed;
    bool utf8;  // encoding: utf8 and CALLER_CHARSET=utf8, else cp437 and none
  };
  const std::vector<Case> cases = {
      {"enigma-door32.sys", "DOOR32.SYS", "DOOR32", "Alice Archer||115200|1",
       "Alice Archer from   at 115200 on Node 1.", "(115200)", true},
      {"enigma-DOOR.SYS", "DOOR.SYS", "DOOR", "Bob Baker|Testville|57600|1",
       "Bob Baker from Testville at 57600E on Node 1.", "(57600)", true},
      {"enigma-door32.sys", "DOOR32.SYS", "DOOR32, cp437", "Alice Archer||115200|1",
       "Alice Archer from   at 115200 on Node 1.", "(115200)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    HostBoard board(c.drop_fixture, c.drop_name);
    DoorProcess::Options o;
    o.program = "/usr/bin/env";
    std::vector<std::string> entry = {"COMDEV=stdio", "CALLER_CHARSET=utf8", "/usr/bin/wallnote",
                                      "WALLNOTE.CNF", "{dropFilePath}"};
    if (!c.utf8) entry.erase(entry.begin() + 1);
    o.args = enigma_args(entry, board);
    o.cwd = board.bbs.door_dir();
    o.env = {{"TERM", "xterm"}};
    EXPECT_EQ(check_exit(o), 0);

    VirtualCaller caller(VirtualCaller::Kind::pty);
    o.caller_on_terminal = true;
    o.set_comdev = false;  // the recipe's args say it
    const Clock::time_point started = Clock::now();
    DoorProcess door(caller, o);
    Served s = serve_to_logoff(caller, door, started, std::string("\r\0", 2), "From ENiGMA");
    report_times(std::string("ENiGMA io: stdio, ") + c.type, s.first_screen_ms, s.return_ms);
    EXPECT_EQ(newest_entry(board), c.entry);
    // The box characters in UTF-8, which encoding utf8 passes, or in code
    // page 437, which the host converts.
    EXPECT_NE(s.seen.find(c.utf8 ? "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80" : "\xc4\xc4\xc4"),
              std::string::npos);
    EXPECT_NE(board.log().find(c.log_speed), std::string::npos) << board.log();
    EXPECT_NE(board.bbs.read("DOOR/WALLNOTE.DAT").find("From ENiGMA\r\n"), std::string::npos);

    // The next caller sees this one on the list, the speed whole.
    VirtualCaller next(VirtualCaller::Kind::pty);
    DoorProcess again(next, o);
    next.read_until("add a Wallnote? ");
    next.read_until(": ");
    next.send(std::string("N\r\0", 3));
    EXPECT_EQ(again.wait_exit(), 0);
    next.read_available(100ms, 1s);
    EXPECT_NE(plain(next.transcript()).find(c.list_line), std::string::npos)
        << plain(next.transcript());
    EXPECT_EQ(next.transcript().find("\x18\x18\x18"), std::string::npos);
  }
}

// ENiGMA's io: socket: the door connects back to the port the host opened
// for the call, and the node-pty it runs on is nobody's: SYSOP_SCREEN=none
// draws nothing there. A stop (COMDEV left out of the entry) costs the
// caller no pause, says the node is not known and logs its whole reason.
TEST(LinuxHosts, EnigmaSocketConnectsBackAndStopsWithoutAPause) {
  const std::vector<std::string> entry = {"COMDEV=tcp:127.0.0.1:{srvPort}",
                                          "SYSOP_SCREEN=none",
                                          "CALLER_CHARSET=utf8",
                                          "/usr/bin/wallnote",
                                          "WALLNOTE.CNF",
                                          "{dropFilePath}"};
  const std::vector<std::vector<std::string>> drops = {
      {"enigma-door32.sys", "DOOR32.SYS", "Alice Archer||115200|1"},
      {"enigma-DOOR.SYS", "DOOR.SYS", "Bob Baker|Testville|57600|1"}};
  for (const auto& drop : drops) {
    SCOPED_TRACE(drop[1]);
    HostBoard board(drop[0], drop[1]);
    Listener srv_port;
    DoorProcess::Options o;
    o.program = "/usr/bin/env";
    o.args = enigma_args(entry, board, srv_port.port());
    o.cwd = board.bbs.door_dir();
    o.env = {{"TERM", "xterm"}};
    VirtualCaller node_pty(VirtualCaller::Kind::pty);
    o.caller_on_terminal = true;
    o.set_comdev = false;
    const Clock::time_point started = Clock::now();
    DoorProcess door(node_pty, o);
    const int bridged = srv_port.accept_one(false);
    ASSERT_GE(bridged, 0) << "the door did not connect back";
    VirtualCaller caller(bridged, VirtualCaller::Kind::socket);
    Served s = serve_to_logoff(caller, door, started, std::string("\r\0", 2), "Via the socket");
    report_times("ENiGMA io: socket, " + drop[1], s.first_screen_ms, s.return_ms);
    EXPECT_EQ(newest_entry(board), drop[2]);
    EXPECT_EQ(node_pty.read_available(200ms, 1s), "");  // nothing drawn on the unseen pty
    // While the port is still open the check connects too: nothing waits there.
    std::string said;
    EXPECT_EQ(check_exit(o, &said), 0) << said;
    EXPECT_NE(said.find("SYSOP_SCREEN: none: OK, no sysop's screen"), std::string::npos) << said;
  }

  // The entry without COMDEV: a stop naming it, with no 15-second pause.
  HostBoard board("enigma-door32.sys", "DOOR32.SYS");
  DoorProcess::Options o;
  o.program = "/usr/bin/env";
  o.args = enigma_args({"SYSOP_SCREEN=none", "/usr/bin/wallnote", "WALLNOTE.CNF", "{dropFilePath}"},
                       board);
  o.cwd = board.bbs.door_dir();
  o.env = {{"TERM", "xterm"}};
  std::string said;
  EXPECT_EQ(check_exit(o, &said), 1);
  EXPECT_NE(said.find("line 2 names no descriptor (-1) and COMDEV is unset\"; set COMDEV to the "
                      "caller's line"),
            std::string::npos)
      << said;
  VirtualCaller node_pty(VirtualCaller::Kind::pty);
  o.caller_on_terminal = true;
  o.set_comdev = false;
  const Clock::time_point started = Clock::now();
  DoorProcess door(node_pty, o);
  EXPECT_EQ(door.wait_exit(10s), 99);
  const long stop_ms = ms_since(started);
  std::printf("[host timing] ENiGMA io: socket, stop without COMDEV: back to the host %ld ms\n",
              stop_ms);
  EXPECT_LT(stop_ms, 5000);
  const std::string reason =
      "Drop file " + board.drop_path() + ", line 2 names no descriptor (-1) and COMDEV is unset";
  const std::string err = board.bbs.read("DOOR/$door.err");
  EXPECT_NE(err.find(" (node ?)  in WALLNOTE 3.44 of 06-17-92\r\n " + reason + "\r\n  set COMDEV"),
            std::string::npos)
      << err;
  // The caller log: the whole reason over 62-column entries.
  std::string logged;
  const std::string log = board.log();
  for (size_t at = 0; at < log.size(); at += 64) {
    std::string line = log.substr(at, 62);
    ASSERT_EQ(log.substr(at + 62, 2), "\r\n") << log;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    logged += (logged.empty() ? "" : " ") + line.substr(6);
  }
  EXPECT_EQ(logged, reason) << log;
}

// Synchronet's passthru socket: it accepted the telnet caller, negotiated
// and decodes the caller's telnet; what the door sends goes to the caller
// with each 255 doubled. The door gets it at descriptor 14, stdin
// /dev/null, no terminal, TERM=pc3.
class PassthruRelay {
 public:
  PassthruRelay() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_) != 0 || pipe2(stop_, O_CLOEXEC))
      ADD_FAILURE() << "socketpair";
    thread_ = std::thread([this] { run(); });
  }
  ~PassthruRelay() {
    (void)!write(stop_[1], "x", 1);
    thread_.join();
    for (int fd : {pair_[0], pair_[1], stop_[0], stop_[1]})
      if (fd >= 0) close(fd);
  }
  int port() const { return listener_.port(); }
  int door_end() const { return pair_[1]; }
  void release_door_end() {
    close(pair_[1]);
    pair_[1] = -1;
  }

 private:
  static constexpr unsigned char kIac = 255;

  static bool send_all(int fd, const std::string& s) {
    for (size_t done = 0; done < s.size();) {
      ssize_t n = send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // The caller's telnet taken off: commands and options dropped, IAC IAC
  // one 255; everything else (CR NUL too) passes.
  std::string decode(const char* in, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(in[i]);
      switch (state_) {
        case 0:
          if (b == kIac)
            state_ = 1;
          else
            out += static_cast<char>(b);
          break;
        case 1:
          if (b == kIac) {
            out += static_cast<char>(b);
            state_ = 0;
          } else if (b >= 251) {
            state_ = 2;  // WILL, WONT, DO, DONT: an option follows
          } else if (b == 250) {
            state_ = 3;  // sub-negotiation up to IAC SE
          } else {
            state_ = 0;
          }
          break;
        case 2: state_ = 0; break;
        case 3: state_ = b == kIac ? 4 : 3; break;
        default: state_ = b == 240 ? 0 : 3; break;
      }
    }
    return out;
  }

  void run() {
    const int caller = listener_.accept_one(false);
    if (caller < 0) return;
    // The host's own negotiation, done before any door runs.
    send_all(caller, "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03");
    char buf[4096];
    for (bool open = true; open;) {
      pollfd p[3] = {{caller, POLLIN, 0}, {pair_[0], POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(p, 3, -1) < 0) break;
      if (p[2].revents) break;
      if (p[0].revents) {
        ssize_t n = read(caller, buf, sizeof buf);
        if (n <= 0) break;  // the caller hung up: the host closes the door's socket
        open = send_all(pair_[0], decode(buf, static_cast<size_t>(n)));
      }
      if (p[1].revents) {
        ssize_t n = read(pair_[0], buf, sizeof buf);
        if (n <= 0) {
          send_all(caller, "\r\nMain menu\r\n");  // the door is done: the host's menu
          break;
        }
        std::string doubled;
        for (ssize_t i = 0; i < n; ++i) {
          doubled += buf[i];
          if (static_cast<unsigned char>(buf[i]) == kIac) doubled += buf[i];
        }
        open = send_all(caller, doubled);
      }
    }
    shutdown(pair_[0], SHUT_RDWR);
    close(caller);
  }

  Listener listener_;
  int pair_[2] = {-1, -1};
  int stop_[2] = {-1, -1};
  int state_ = 0;
  std::thread thread_;
};

// A real telnet client through Synchronet's passthru, its DOOR32.SYS
// (2, 14, LF only): by the comm-type-2 rule alone, and by COMDEV=fd:%h.
TEST(LinuxHosts, SynchronetNativeSocketServesWithoutNegotiatingAgain) {
  struct Recipe {
    const char* what;
    const char* cmd;
    const char* drop_fixture;
    const char* drop_name;
    const char* entry;
    bool asks_terminal;  // CALLER_CHARSET=auto: the caller's terminal answers UTF-8
  };
  const std::vector<Recipe> recipes = {
      {"comm type 2", "/usr/bin/wallnote WALLNOTE.CNF %f", "synchronet-native-door32.sys",
       "door32.sys", "Betty Brown||38400|1", false},
      {"COMDEV=fd:%h", "env COMDEV=fd:%h /usr/bin/wallnote WALLNOTE.CNF %f",
       "synchronet-native-door32.sys", "door32.sys", "Betty Brown||38400|1", false},
      {"COMDEV=fd:%h, DOOR.SYS", "env COMDEV=fd:%h /usr/bin/wallnote WALLNOTE.CNF %f",
       "synchronet-DOOR.SYS", "DOOR.SYS", "Betty Brown|Shelbyville, IL|38400|1", false},
      {"Binary I/O", "env COMDEV=fd:%h CALLER_CHARSET=auto /usr/bin/wallnote WALLNOTE.CNF %f",
       "synchronet-native-door32.sys", "door32.sys", "Betty Brown||38400|1", true},
  };
  for (const Recipe& r : recipes) {
    SCOPED_TRACE(r.what);
    HostBoard board(r.drop_fixture, r.drop_name);
    PassthruRelay relay;
    TelnetClient client(relay.port());
    VirtualCaller caller(client.take_terminal(), VirtualCaller::Kind::pty);
    // The telnet client's own lines come first.
    const std::string greeting =
        "Trying 127.0.0.1...\r\nConnected to 127.0.0.1.\r\nEscape character is '^]'.\r\n";
    caller.read_until(greeting);
    DoorProcess::Options o;
    synchronet_command(o, r.cmd, board, 14);
    o.cwd = board.bbs.door_dir();
    o.env = {{"TERM", "pc3"}};
    o.inherit_fd = relay.door_end();
    o.inherit_at = 14;
    EXPECT_EQ(check_exit(o), 0);
    const Clock::time_point started = Clock::now();
    DoorProcess door(o);
    relay.release_door_end();
    std::string before = greeting;
    if (r.asks_terminal) {
      caller.read_until("\x1b[6n");
      caller.send("\x1b[1;2R");  // column 2: the terminal decodes UTF-8
      caller.read_until("\r      \r");
      before = caller.transcript();
    }
    Served s = serve_to_logoff(caller, door, started, "\r", "Through the passthru", before);
    report_times(std::string("Synchronet native socket, ") + r.what, s.first_screen_ms,
                 s.return_ms);
    EXPECT_EQ(newest_entry(board), r.entry);
    // UTF-8 box characters only where the door was asked to write them.
    EXPECT_EQ(s.seen.find("\xe2\x94\x80") != std::string::npos, r.asks_terminal);
    caller.read_until("Main menu");
    EXPECT_NE(caller.transcript().find("Main menu"), std::string::npos);
  }
}

// Synchronet's Intercept I/O: a pty is the door's terminal and standard
// streams, with its DOOR32.SYS (0, -1, LF only) or DOOR.SYS (the city on
// line 11). A caller who hangs up is SIGHUP and the door's logoff.
TEST(LinuxHosts, SynchronetInterceptIoServesAndEndsOnSighup) {
  struct Case {
    const char* drop_fixture;
    const char* drop_name;
    const char* entry;
  };
  const std::vector<Case> cases = {
      {"synchronet-intercept-door32.sys", "door32.sys", "Carl Cole||38400|1"},
      {"synchronet-DOOR.SYS", "DOOR.SYS", "Betty Brown|Shelbyville, IL|38400|1"},
  };
  const char* cmd = "env COMDEV=stdio /usr/bin/wallnote WALLNOTE.CNF %f";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drop_name);
    HostBoard board(c.drop_fixture, c.drop_name);
    DoorProcess::Options o;
    synchronet_command(o, cmd, board);
    o.cwd = board.bbs.door_dir();
    o.env = {{"TERM", "ansi"}};
    EXPECT_EQ(check_exit(o), 0);
    o.caller_on_terminal = true;
    o.set_comdev = false;
    {
      VirtualCaller caller(VirtualCaller::Kind::pty);
      const Clock::time_point started = Clock::now();
      DoorProcess door(caller, o);
      Served s = serve_to_logoff(caller, door, started, "\r", "Intercepted");
      report_times(std::string("Synchronet Intercept I/O, ") + c.drop_name, s.first_screen_ms,
                   s.return_ms);
      EXPECT_EQ(newest_entry(board), c.entry);
    }
    VirtualCaller caller(VirtualCaller::Kind::pty);
    DoorProcess door(caller, o);
    caller.read_until("add a Wallnote? ");
    const Clock::time_point hung_up = Clock::now();
    caller.hang_up();
    EXPECT_EQ(door.wait_exit(), 0);
    std::printf("[host timing] Synchronet Intercept I/O, %s: gone %ld ms after the hang-up\n",
                c.drop_name, ms_since(hung_up));
    EXPECT_NE(board.log().find("Off Abnormally"), std::string::npos) << board.log();
  }
}

}  // namespace
}  // namespace wn::test
