#pragma once
// The virtual caller: the test plays the caller on one end of a socket pair
// (or the master side of a pty) while the door sits on the other end, either
// in this process (attach() puts it on d.line) or in a child process running
// the built wallnote with COMDEV pointing at its end.
//
//   VirtualCaller caller;                       // socket pair
//   DoorProcess door(caller, {"WALLNOTE.CNF", dir}, {{"DOSDRIVE_C", dir}}, dir);
//   caller.read_until("(Enter)");
//   caller.send("Y\r");
//   EXPECT_EQ(door.wait_exit(), 0);
//
// In-process, declare the caller before the Door, so the door lets go of
// the line before the caller's descriptors close.
//
// Every wait has a time-out (10 s unless given), so a door that stops
// talking fails the test instead of hanging it.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace wn {
struct SerialContext;
}

namespace wn::test {

using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds kDefaultWait = 10s;

class VirtualCaller {
 public:
  enum class Kind {
    socket,  // a socket pair; the door's end is a descriptor (COMDEV=fd:N)
    pty,     // a pty; the door opens its slave by path (COMDEV=/dev/pts/N)
  };

  explicit VirtualCaller(Kind kind = Kind::socket);
  // Plays the caller on a descriptor that is already connected (a socket
  // the door called, or the master of a pty a terminal program runs on);
  // the caller owns it from now on. There is no door end to hand over.
  VirtualCaller(int caller_fd, Kind kind);
  ~VirtualCaller();
  VirtualCaller(const VirtualCaller&) = delete;
  VirtualCaller& operator=(const VirtualCaller&) = delete;

  Kind kind() const { return kind_; }
  // The COMDEV value that names the door's end: "fd:N" or "/dev/pts/N".
  std::string comdev() const;
  // The door's end as a descriptor (the socket, or the pty slave the caller
  // keeps open); -1 once released.
  int door_fd() const { return door_fd_; }
  // Closes this process's copy of the door's end (after handing it to a
  // child), so that the door's exit is seen as the line going dead.
  void release_door_end();

  // The caller's own end, for tests that misbehave on purpose (flooding
  // the door without ever reading, say).
  int caller_fd() const { return caller_fd_; }
  // The pty slave's path ("" for a socket pair).
  const std::string& pty_path() const { return pty_path_; }

  // Opens d.line on the door's end and selects port 1 on the ring-buffer
  // driver (or the polled path when via_bios), as open_port would. Links
  // with the serial driver (virtual_caller_attach.cpp).
  void attach(SerialContext& d, bool via_bios = false);

  // Reads what the door sends until `text` has arrived or the time-out
  // passed; returns everything read since the last read_until, up to and
  // including `text` (what came after stays for the next call). On a
  // time-out it returns all it read, which then does not end with `text`.
  std::string read_until(std::string_view text, std::chrono::milliseconds timeout = kDefaultWait);
  // Whatever arrives within `quiet` of silence (at most `timeout` in all).
  std::string read_available(std::chrono::milliseconds quiet = 100ms,
                             std::chrono::milliseconds timeout = kDefaultWait);
  // Waits until the door has closed its end (or hung up); false on time-out.
  bool wait_for_hang_up(std::chrono::milliseconds timeout = kDefaultWait);
  // Everything received from the door so far.
  const std::string& transcript() const { return transcript_; }

  // Types keys at the door (bytes as they are). Never blocks for long: what
  // the line cannot take within the time-out is dropped, and false returned.
  bool send(std::string_view keys, std::chrono::milliseconds timeout = kDefaultWait);
  // The caller hangs up: the caller's end is closed.
  void hang_up();
  bool hung_up() const { return caller_fd_ < 0; }

 private:
  // Reads what is waiting (for up to wait_ms); false at end of line.
  bool pump(int wait_ms);

  Kind kind_;
  int caller_fd_ = -1;
  int door_fd_ = -1;
  std::string pty_path_;
  std::string transcript_;
  size_t consumed_ = 0;  // transcript bytes already returned by read_until
  bool eof_ = false;
};

// A run of the built wallnote (WN_BUILD_DIR) as a child process on the
// caller's line. The child gets its own session (no controlling terminal
// unless caller_on_terminal, so it never paints on the test's terminal),
// COMDEV naming the caller's
// end, the current environment plus `env`, and `cwd` as its directory.
// Its standard output and error go to a file that output() reads.
class DoorProcess {
 public:
  using Env = std::vector<std::pair<std::string, std::string>>;
  struct Options {
    std::vector<std::string> args;  // words after the program name
    Env env;                        // added to (or replacing) the environment
    std::string cwd;                // empty: the test's directory
    // Non-empty: run under the faketime command, with a date it reads
    // ("2026-12-16 11:59:00") or a libfaketime time string ("@2026-12-16 11:59:00",
    // "+2d"), which is handed over with -f.
    std::string faketime;
    std::string program;  // empty: WN_BUILD_DIR/wallnote
    // With a pty caller: the door's controlling terminal is the caller's
    // pty, which is also its standard input, output and error, and COMDEV
    // is "stdio" - as a host that starts doors on the caller's terminal.
    // (A COMDEV in env wins: the pty is then only the door's terminal.)
    bool caller_on_terminal = false;
    // false: the caller's socket is still handed over at descriptor 3, but
    // COMDEV is left as the environment has it (a drop file names the line).
    bool set_comdev = true;
    // A tty device (a pty's slave) for the door's controlling terminal and
    // its standard input, output and error: the sysop's console, while the
    // caller stays on the line. Empty: none (or the caller's, above).
    std::string sysop_terminal;
    // A descriptor of the test's the door inherits at `inherit_at` (a
    // host's socket at the number its drop file gives); -1: none. The
    // test closes its own copy.
    int inherit_fd = -1;
    int inherit_at = 3;
  };

  // Starts the door on `caller`'s line and releases the test's copy of the
  // door's end. A failing start fails the test and exit code is -1.
  DoorProcess(VirtualCaller& caller, Options options);
  DoorProcess(VirtualCaller& caller, std::vector<std::string> args, Env env = {},
              std::string cwd = {});
  // Without a caller: no COMDEV is set (local mode, usage errors, wallset).
  explicit DoorProcess(Options options);
  ~DoorProcess();  // kills a child still running
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // The exit code (128 + n after signal n), or nullopt when the child is
  // still running after the time-out (it is then killed).
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = kDefaultWait);
  bool running();
  pid_t pid() const { return pid_; }
  // The child's standard output and error so far.
  std::string output() const;

 private:
  void start(VirtualCaller* caller, Options options);

  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  std::string output_path_;
};

// A setting of a door's environment changed (or added).
inline void set_env(DoorProcess::Env& env, const std::string& name, const std::string& value) {
  for (auto& [k, v] : env)
    if (k == name) {
      v = value;
      return;
    }
  env.emplace_back(name, value);
}

}  // namespace wn::test
