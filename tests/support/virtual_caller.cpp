/*
 * Plays the caller's end of a line, over a socket pair or a pty, and runs the door as a child
 * process on the other end. What the door sends passes through pump() into one growing transcript;
 * consumed_ marks how far the read calls have handed it out. The caller comes first: start() takes
 * the line's name or descriptor from it, forks, and then drops the parent's copy of a socket end.
 * All waits are measured against a steady-clock deadline, and a door still running when its wait
 * runs out is killed.
 */
#include "tests/support/virtual_caller.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace wn::test {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll() takes a negative time-out as no limit. Part milliseconds are
// dropped: 0.4 ms left gives 0.
int ms_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Keeps the other status flags. pump() reads until the descriptor would block, so on a blocking
// one it would hang after the last byte.
void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

VirtualCaller::VirtualCaller(Kind kind) : kind_(kind) {
  if (kind == Kind::socket) {
    int sv[2];
    // Both ends close on exec, so the door gets only the copy that start() places for it, and no
    // stray copy of the caller's end can hide a hang-up.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
      ADD_FAILURE() << "socketpair: " << std::strerror(errno);
      return;
    }
    caller_fd_ = sv[0];
    door_fd_ = sv[1];
  } else {
    caller_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (caller_fd_ < 0 || grantpt(caller_fd_) != 0 || unlockpt(caller_fd_) != 0 ||
        ptsname_r(caller_fd_, name, sizeof name) != 0) {
      ADD_FAILURE() << "pty: " << std::strerror(errno);
      return;
    }
    pty_path_ = name;
    // Kept open so the pty lives while the door opens and closes its side;
    // raw at once, so nothing the caller types is echoed before the door
    // has taken the line.
    door_fd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (door_fd_ >= 0 && tcgetattr(door_fd_, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(door_fd_, TCSANOW, &t);
    }
  }
  if (caller_fd_ >= 0) set_nonblocking(caller_fd_);
}

// Takes over caller_fd, which hang_up() or the destructor closes.
VirtualCaller::VirtualCaller(int caller_fd, Kind kind) : kind_(kind), caller_fd_(caller_fd) {
  if (caller_fd_ >= 0) set_nonblocking(caller_fd_);
}

VirtualCaller::~VirtualCaller() {
  hang_up();
  release_door_end();
}

// The fd: form names the descriptor as numbered in this process; start() gives its child the
// number it has there instead.
std::string VirtualCaller::comdev() const {
  return kind_ == Kind::pty ? pty_path_ : "fd:" + std::to_string(door_fd_);
}

// While this process holds a copy of the socket's door end, the caller never sees end of file,
// even after the door has gone. The -1 makes a second call harmless.
void VirtualCaller::release_door_end() {
  if (door_fd_ >= 0) ::close(door_fd_);
  door_fd_ = -1;
}

// Waits up to wait_ms for the first byte, then drains what is there without waiting again. True
// means bytes were added; the same call may also have set eof_.
bool VirtualCaller::pump(int wait_ms) {
  if (caller_fd_ < 0 || eof_) return false;
  pollfd p{caller_fd_, POLLIN, 0};
  int r = poll(&p, 1, wait_ms);
  if (r <= 0) return false;
  bool got = false;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(caller_fd_, buf, sizeof buf);
    if (n > 0) {
      transcript_.append(buf, static_cast<size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN only means drained for now. A zero read or another error ends the line for good, as
    // eof_ is not cleared here.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) eof_ = true;  // EIO: pty slave gone
    break;
  }
  return got;
}

// Returns the unread text up to and including `text`: with "Name? Pass" unread, asking for "Name?"
// leaves " Pass" for the next call. On time-out or hang-up it returns, and uses up, all that was
// unread, so a test must check that the text is in the result.
std::string VirtualCaller::read_until(std::string_view text, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Searched before the end and time-out checks, so text already received is found even on a
    // closed line.
    size_t at = transcript_.find(text, consumed_);
    if (at != std::string::npos) {
      size_t end = at + text.size();
      std::string out = transcript_.substr(consumed_, end - consumed_);
      consumed_ = end;
      return out;
    }
    if (eof_ || caller_fd_ < 0 || Clock::now() >= deadline) break;
    pump(ms_left(deadline));
  }
  std::string out = transcript_.substr(consumed_);
  consumed_ = transcript_.size();
  return out;
}

// Ends at the first stretch of `quiet` without a byte, or at the deadline: with quiet 200 ms and
// 50 ms left, it waits 50.
std::string VirtualCaller::read_available(std::chrono::milliseconds quiet,
                                          std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline &&
         pump(std::min(static_cast<int>(quiet.count()), ms_left(deadline)))) {
  }
  std::string out = transcript_.substr(consumed_);
  consumed_ = transcript_.size();
  return out;
}

// Keeps pumping, so the door's last words stay in the transcript for a later read.
bool VirtualCaller::wait_for_hang_up(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!eof_ && caller_fd_ >= 0 && Clock::now() < deadline) pump(ms_left(deadline));
  return eof_;
}

// True once every key is written; on false, some of them may have gone out already.
bool VirtualCaller::send(std::string_view keys, std::chrono::milliseconds timeout) {
  if (caller_fd_ < 0) return false;
  auto deadline = Clock::now() + timeout;
  size_t done = 0;
  while (done < keys.size()) {
    // MSG_NOSIGNAL turns a write to a closed socket into an error instead of a SIGPIPE that would
    // kill the test; send() does not work on a pty.
    ssize_t n = kind_ == Kind::socket
                    ? ::send(caller_fd_, keys.data() + done, keys.size() - done, MSG_NOSIGNAL)
                    : ::write(caller_fd_, keys.data() + done, keys.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (Clock::now() >= deadline) return false;
    // Take what the door sends meanwhile, so that neither side waits for
    // the other for ever.
    pollfd p{caller_fd_, POLLIN | POLLOUT, 0};
    poll(&p, 1, std::min(50, ms_left(deadline)));
    if (p.revents & POLLIN) pump(0);
  }
  return true;
}

void VirtualCaller::hang_up() {
  if (caller_fd_ >= 0) ::close(caller_fd_);
  caller_fd_ = -1;
}

// --- DoorProcess ---

DoorProcess::DoorProcess(VirtualCaller& caller, Options options) {
  start(&caller, std::move(options));
}

DoorProcess::DoorProcess(VirtualCaller& caller, std::vector<std::string> args, Env env,
                         std::string cwd) {
  Options options;
  options.args = std::move(args);
  options.env = std::move(env);
  options.cwd = std::move(cwd);
  start(&caller, std::move(options));
}

DoorProcess::DoorProcess(Options options) { start(nullptr, std::move(options)); }

DoorProcess::~DoorProcess() {
  // A child already waited for is left alone, because the system may have given its pid to another
  // process.
  if (pid_ > 0 && !exit_code_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (!output_path_.empty()) unlink(output_path_.c_str());
}

// Prepares strings and pointer arrays first, then forks; the child only arranges descriptors and
// execs. A failure in the child shows as an exit code: 126 for the directory, 125 for the
// terminal, 127 for the exec.
void DoorProcess::start(VirtualCaller* caller, Options options) {
  std::string program =
      options.program.empty() ? std::string(WN_BUILD_DIR) + "/wallnote" : options.program;
  char out_template[] = "/tmp/wn-door-XXXXXX";
  int out_fd = mkstemp(out_template);
  if (out_fd < 0) {
    ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
    return;
  }
  output_path_ = out_template;

  // The environment: ours, with the test's settings added or replaced.
  Env env = options.env;
  const int kDoorFd = 3;
  const bool on_terminal = caller && options.caller_on_terminal;
  if (on_terminal && caller->kind() != VirtualCaller::Kind::pty) {
    ADD_FAILURE() << "caller_on_terminal needs a pty caller";
    return;
  }
  bool comdev_given = false;
  // A COMDEV given by the test wins over the one derived from the caller.
  for (const auto& [k, v] : env) comdev_given = comdev_given || k == "COMDEV";
  if (caller && !comdev_given && options.set_comdev) {
    env.emplace_back("COMDEV", on_terminal ? "stdio"
                               : caller->kind() == VirtualCaller::Kind::pty
                                   ? caller->comdev()
                                   : "fd:" + std::to_string(kDoorFd));
  }
  const std::string terminal = on_terminal ? caller->pty_path() : options.sysop_terminal;
  std::vector<std::string> env_strings;
  // Inherited entries that the test sets are left out, so the door cannot find the old value
  // first.
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [k, v] : env) replaced = replaced || k == name;
    if (!replaced) env_strings.emplace_back(entry);
  }
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);

  std::vector<std::string> argv_strings;
  if (!options.faketime.empty()) {
    // "@2026-12-16 11:59:00" (start there and run on), "+2d" and the like
    // are libfaketime time strings, which the command takes with -f.
    char first = options.faketime.front();
    if (first == '@' || first == '+' || first == '-') {
      argv_strings = {"faketime", "-f", options.faketime};
    } else {
      argv_strings = {"faketime", options.faketime};
    }
  }
  argv_strings.push_back(program);
  for (auto& a : options.args) argv_strings.push_back(a);

  // These point into the strings above, which must not change or move before the exec.
  std::vector<char*> argv, envp;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  int door_fd = caller && caller->kind() == VirtualCaller::Kind::socket ? caller->door_fd() : -1;
  pid_ = fork();
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    ::close(out_fd);
    return;
  }
  if (pid_ == 0) {
    setsid();  // no controlling terminal: the door runs headless
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (!terminal.empty()) {
      // Opened by a session leader without a terminal: it becomes the
      // controlling terminal.
      int tty = ::open(terminal.c_str(), O_RDWR);
      if (tty < 0 || tcgetsid(tty) != getpid()) _exit(125);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      if (tty > 2) ::close(tty);
    } else {
      int null_fd = ::open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
      dup2(out_fd, 1);
      dup2(out_fd, 2);
    }
    if (door_fd >= 0) {
      // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
      // cleared by hand. From another number, say 7, dup2 makes a copy at 3 without the flag.
      if (door_fd == kDoorFd) {
        fcntl(kDoorFd, F_SETFD, 0);
      } else {
        dup2(door_fd, kDoorFd);
      }
    }
    if (options.inherit_fd >= 0) {
      if (options.inherit_fd == options.inherit_at)
        fcntl(options.inherit_at, F_SETFD, 0);
      else
        dup2(options.inherit_fd, options.inherit_at);
    }
    if (!options.faketime.empty()) {
      // faketime is looked up on the PATH; without it the program is run by its path as given.
      execvpe(argv[0], argv.data(), envp.data());
    } else {
      execve(argv[0], argv.data(), envp.data());
    }
    _exit(127);
  }
  ::close(out_fd);
  // From here the door holds the only end, so its exit reaches the caller as end of file. A pty's
  // door side stays open.
  if (caller && caller->kind() == VirtualCaller::Kind::socket) caller->release_door_end();
}

// Empty when the time runs out, after killing the child. A code once collected is kept and
// returned by later calls.
std::optional<int> DoorProcess::wait_exit(std::chrono::milliseconds timeout) {
  if (exit_code_ || pid_ <= 0) return exit_code_;
  auto deadline = Clock::now() + timeout;
  // The child's pidfd turns readable when it exits: the wait is one poll.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  std::optional<int> code;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Death by signal follows the shell's rule: SIGKILL, 9, gives 137.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      code = exit_code_;
      break;
    }
    if (r < 0 && errno != EINTR) break;
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      exit_code_.reset();
      // The child is reaped, so neither the destructor nor a later call may use its pid.
      pid_ = -1;
      break;
    }
    // Without a pidfd (a kernel before 5.3) the poll is a short pause.
    pollfd p{pidfd, POLLIN, 0};
    poll(&p, pidfd >= 0 ? 1 : 0, pidfd >= 0 ? ms_left(deadline) : 5);
  }
  if (pidfd >= 0) ::close(pidfd);
  return code;
}

// The check itself reaps an ended child, so the code is stored here for wait_exit().
bool DoorProcess::running() {
  if (pid_ <= 0 || exit_code_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

// Reads the file afresh, so a running door gives its output so far. A door on a terminal writes
// there instead.
std::string DoorProcess::output() const {
  std::ifstream in(output_path_, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace wn::test
