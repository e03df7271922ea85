#include "platform/line.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

#include "platform/caller_line.h"
#include "platform/dos_files.h"
#include "platform/tcp_connect.h"

namespace wn::platform {
namespace {

static_assert(sizeof(termios) <= 64, "saved_termios_ too small");
static_assert(sizeof(struct sigaction) <= 256, "saved signal action too small");

// How long a polled carrier state stays good: new_line asks at every line,
// and asking the system each time would cost more than sending the line.
constexpr int64_t kCarrierCacheMs = 10;

bool hang_up_error(int err) { return err != EAGAIN && err != EWOULDBLOCK && err != EINTR; }

constexpr int kUnknownSetting = 1;  // DOS: invalid function
constexpr int kInvalidHandle = 6;   // DOS: invalid handle

bool is_pipe(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

int Line::open(const LineChoice& choice) {
  close();
  forget_last_open();
  name_ = choice.name;
  int in = -1, out = -1;
  if (int err = take_descriptors(choice, in, out)) return err;
  learn_kind(in);
  make_non_blocking(in, out);
  if (is_tty_) take_terminal(in);
  if (is_pipe(out)) ignore_sigpipe();
  in_fd_ = in;
  out_fd_ = out;
  return 0;
}

void Line::forget_last_open() {
  hung_up_ = false;
  last_check_ms_ = -1;
  dcd_cached_ = true;
  is_socket_ = is_tty_ = has_modem_lines_ = false;
  failure_.clear();
  failure_errno_ = 0;
}

int Line::take_descriptors(const LineChoice& choice, int& in, int& out) {
  switch (choice.kind) {
    case LineChoice::Kind::unknown: return kUnknownSetting;  // the caller of open says why
    case LineChoice::Kind::stdio:
    case LineChoice::Kind::descriptor:
      if (int fd = missing_handed_descriptor(choice); fd >= 0) {
        failure_ = "descriptor " + std::to_string(fd) + " is not open";
        return kInvalidHandle;
      }
      in = choice.kind == LineChoice::Kind::stdio ? STDIN_FILENO : choice.fd;
      out = choice.kind == LineChoice::Kind::stdio ? STDOUT_FILENO : choice.fd;
      owns_fds_ = false;
      return 0;
    case LineChoice::Kind::connect:
      if (kept_fd_ >= 0 && kept_name_ == choice.name) {
        in = std::exchange(kept_fd_, -1);
      } else if (int err =
                     tcp_connect(choice.host, choice.port, kConnectWaitMs, in, failure_errno_)) {
        failure_ = failure_errno_ == kUnknownHost
                       ? "no address for " + choice.host
                       : "cannot connect to " + choice.host + " port " + choice.port + " (" +
                             std::strerror(failure_errno_) + ")";
        return err;
      }
      out = in;
      owns_fds_ = true;
      connected_ = true;
      return 0;
    case LineChoice::Kind::device:
      if (int err = open_device(choice.path, in)) return err;
      out = in;
      owns_fds_ = true;
      return 0;
  }
  return 0;
}

int Line::open_device(const std::string& path, int& fd) {
  do {
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return 0;
  const int err = errno;
  failure_ = "cannot open " + path + " (" + std::strerror(err) + ")";
  failure_errno_ = err;
  return dos_error_from_errno(err);
}

void Line::learn_kind(int in) {
  struct stat st {};
  if (fstat(in, &st) == 0) is_socket_ = S_ISSOCK(st.st_mode);
  is_tty_ = isatty(in) != 0;
}

void Line::make_non_blocking(int in, int out) {
  // Both flags are read before either is changed: standard input and output
  // may share one open file.
  saved_in_flags_ = fcntl(in, F_GETFL);
  saved_out_flags_ = out != in ? fcntl(out, F_GETFL) : -1;
  fcntl(in, F_SETFL, saved_in_flags_ | O_NONBLOCK);
  if (out != in) fcntl(out, F_SETFL, saved_out_flags_ | O_NONBLOCK);
}

void Line::take_terminal(int in) {
  make_raw(in);
  int bits = 0;
  has_modem_lines_ = ioctl(in, TIOCMGET, &bits) == 0;
  ignore_own_hang_up(in);
}

void Line::make_raw(int in) {
  termios t{};
  if (tcgetattr(in, &t) != 0) return;
  std::memcpy(saved_termios_, &t, sizeof t);
  saved_tty_ = true;
  saved_tty_fd_ = in;
  // Raw bytes both ways, no flow control by the system (Ctrl-S is the
  // driver's), speed, word length and parity as found.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(in, TCSANOW, &t);
}

void Line::ignore_own_hang_up(int in) {
  // A hang-up on the door's own terminal would otherwise end the process
  // with SIGHUP before the door could notice the lost carrier (unless
  // someone already catches it).
  struct sigaction current {};
  if (tcgetsid(in) != getsid(0) || sigaction(SIGHUP, nullptr, &current) != 0 ||
      current.sa_handler != SIG_DFL)
    return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGHUP, &ignore, reinterpret_cast<struct sigaction*>(saved_sighup_));
  ignoring_sighup_ = true;
}

void Line::ignore_sigpipe() {
  // Sockets are written with MSG_NOSIGNAL; a pipe needs SIGPIPE ignored.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, reinterpret_cast<struct sigaction*>(saved_sigpipe_));
  ignoring_sigpipe_ = true;
}

void Line::close() {
  if (in_fd_ < 0) return;
  if (saved_tty_) {
    termios t{};
    std::memcpy(&t, saved_termios_, sizeof t);
    // The door returns to the host with the caller still on: the last
    // close must not drop DTR and hang the modem up.
    t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    tcsetattr(saved_tty_fd_, TCSANOW, &t);
    saved_tty_ = false;
  }
  if (saved_in_flags_ >= 0) fcntl(in_fd_, F_SETFL, saved_in_flags_);
  if (out_fd_ != in_fd_ && saved_out_flags_ >= 0) fcntl(out_fd_, F_SETFL, saved_out_flags_);
  saved_in_flags_ = saved_out_flags_ = -1;
  if (ignoring_sigpipe_) {
    sigaction(SIGPIPE, reinterpret_cast<struct sigaction*>(saved_sigpipe_), nullptr);
    ignoring_sigpipe_ = false;
  }
  if (ignoring_sighup_) {
    sigaction(SIGHUP, reinterpret_cast<struct sigaction*>(saved_sighup_), nullptr);
    ignoring_sighup_ = false;
  }
  if (connected_ && !hung_up_) {
    // Closing would end the call; the next open of the same line takes it
    // up again (the port is closed around an external program).
    forget_kept();
    kept_fd_ = in_fd_;
    kept_name_ = name_;
  } else if (owns_fds_) {
    ::close(in_fd_);
    if (out_fd_ != in_fd_) ::close(out_fd_);
  }
  connected_ = false;
  in_fd_ = out_fd_ = -1;
  owns_fds_ = false;
}

void Line::note_hang_up() { hung_up_ = true; }

void Line::forget_kept() {
  if (kept_fd_ >= 0) ::close(kept_fd_);
  kept_fd_ = -1;
}

bool Line::read_just_now() const {
  return last_read_ms_ >= 0 && monotonic_ms() - last_read_ms_ < kCarrierCacheMs;
}

size_t Line::read(uint8_t* buf, size_t n) {
  if (in_fd_ < 0 || n == 0) return 0;
  last_read_ms_ = monotonic_ms();
  for (;;) {
    ssize_t r = ::read(in_fd_, buf, n);
    if (r == 0) {
      note_hang_up();  // end of file: the peer has gone
      return 0;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && hang_up_error(errno)) {
      note_hang_up();
      return 0;
    }
    // Data, or nothing yet: either way the peer was there just now, which
    // is all the carrier means without modem lines.
    if (!has_modem_lines_) last_check_ms_ = monotonic_ms();
    return r > 0 ? static_cast<size_t>(r) : 0;
  }
}

size_t Line::write(const uint8_t* buf, size_t n) {
  if (out_fd_ < 0 || hung_up_) return n;  // into the void, as a UART without a modem
  if (n == 0) return 0;
  for (;;) {
    ssize_t r = is_socket_ ? ::send(out_fd_, buf, n, MSG_NOSIGNAL | MSG_DONTWAIT)
                           : ::write(out_fd_, buf, n);
    if (r > 0) return static_cast<size_t>(r);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && hang_up_error(errno)) {
      note_hang_up();
      return n;
    }
    return 0;  // no room now
  }
}

void Line::refresh_state() {
  if (in_fd_ < 0 || hung_up_) return;
  int64_t now = monotonic_ms();
  if (last_check_ms_ >= 0 && now - last_check_ms_ < kCarrierCacheMs) return;
  last_check_ms_ = now;

  pollfd set[2];
  nfds_t n = 0;
  short in_events = is_socket_ ? static_cast<short>(POLLRDHUP) : short{0};
  set[n++] = pollfd{in_fd_, in_events, 0};
  if (out_fd_ != in_fd_) set[n++] = pollfd{out_fd_, 0, 0};
  if (poll(set, n, 0) > 0) {
    for (nfds_t i = 0; i < n; ++i) {
      if (set[i].revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) note_hang_up();
    }
  }
  if (has_modem_lines_ && !hung_up_) {
    int bits = 0;
    if (ioctl(in_fd_, TIOCMGET, &bits) == 0) {
      dcd_cached_ = (bits & TIOCM_CAR) != 0;
    } else if (errno == EIO || errno == ENODEV || errno == ENXIO) {
      note_hang_up();  // the device went away (an adapter unplugged)
    }
  }
}

bool Line::carrier() {
  if (in_fd_ < 0) return false;
  refresh_state();
  return !hung_up_ && (!has_modem_lines_ || dcd_cached_);
}

bool Line::cts() {
  if (in_fd_ < 0 || !has_modem_lines_) return true;
  int bits = 0;
  if (ioctl(in_fd_, TIOCMGET, &bits) != 0) return true;
  return (bits & TIOCM_CTS) != 0;
}

void Line::set_dtr(bool on) {
  if (in_fd_ < 0) return;
  if (has_modem_lines_) {
    int bit = TIOCM_DTR;
    ioctl(in_fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
  } else if (is_socket_ && !on) {
    shutdown(in_fd_, SHUT_RDWR);
    note_hang_up();
  }
}

void Line::set_rts(bool on) {
  if (in_fd_ < 0 || !has_modem_lines_) return;
  int bit = TIOCM_RTS;
  ioctl(in_fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void Line::wait(int timeout_ms, bool want_output, bool want_input) {
  pollfd set[2];
  nfds_t n = 0;
  // A dead line has nothing more to say; only the time-out ends the wait
  // (so callers never spin on a hang-up).
  if (in_fd_ >= 0 && !hung_up_) {
    // Without input wanted the read side is still watched for a hang-up.
    short events = want_input ? short{POLLIN} : short{0};
    if (is_socket_) events = static_cast<short>(events | POLLRDHUP);
    if (want_output && out_fd_ == in_fd_) events = static_cast<short>(events | POLLOUT);
    set[n++] = pollfd{in_fd_, events, 0};
    if (want_output && out_fd_ != in_fd_) set[n++] = pollfd{out_fd_, POLLOUT, 0};
  }
  int r = poll(set, n, timeout_ms);
  if (r <= 0) return;
  for (nfds_t i = 0; i < n; ++i) {
    if (set[i].revents & (POLLERR | POLLNVAL)) note_hang_up();
  }
}

}  // namespace wn::platform
