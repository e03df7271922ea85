#pragma once
// The caller's line: one open connection standing in for the PC's serial
// port, and the real side of the seam in line_port.h. A tty device (a modem line, a USB adapter, a
// pty), a descriptor inherited from the host (a socket or tty, possibly carrying telnet), standard
// input and output, or a connection back to the host's port.
//
// Bytes pass as they are: telnet, the caller's character set and the rest
// of the line's protocol are filters above the seam (serial/filtered_line.h).
//
// A tty is put in raw mode without touching its speed, word length or
// parity; its settings and the descriptors' flags are put back at close.
// Reads and writes never block. Carrier is DCD where the device has modem
// lines; elsewhere it is "the peer has not hung up". A write to a dead
// peer is a hang-up, never a signal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/line_choice.h"
#include "platform/clock.h"
#include "platform/line_port.h"

namespace wn::platform {

class Line final : public LinePort {
 public:
  Line() = default;
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  ~Line() override {
    close();
    forget_kept();
  }

  // Opens the line the choice names (its telnet and charset are the
  // filters' business). Returns 0, or a DOS error code (1 a form the door
  // does not know, 2 not found, 3 path not found, 5 access denied, 6
  // invalid handle) with name() saying what failed and failure() why.
  int open(const LineChoice& choice) override;
  // Puts the settings back; closes what open() opened itself (an inherited
  // descriptor or standard input/output stays open for its owner). A live
  // connection back to the host is kept instead, for the next open of the
  // same line: closing it would end the call.
  void close() override;
  bool is_open() const override { return in_fd_ >= 0; }
  // The device path or COMDEV form of the last open.
  const std::string& name() const override { return name_; }
  // Why the last open failed, in words for the sysop that name the setting
  // to look at; empty after a successful open.
  const std::string& failure() const override { return failure_; }
  int failure_errno() const override { return failure_errno_; }
  // How long a connection back to the host may take to stand.
  static constexpr int kConnectWaitMs = 10'000;
  // The read side, for polls (-1 when closed).
  int fd() const override { return in_fd_; }
  // The write side (the read side but for standard input and output).
  int out_fd() const override { return out_fd_; }

  // Bytes read into buf; 0 when nothing is waiting (or after a hang-up).
  size_t read(uint8_t* buf, size_t n) override;
  // The line was read a moment ago (within the carrier's cache time): a
  // look for a waiting byte that soon after would mostly find none.
  bool read_just_now() const override;
  // Bytes taken; 0 when the line has no room now. On a dead line the
  // bytes are lost and count as taken.
  size_t write(const uint8_t* buf, size_t n) override;

  // DCD where the device has modem lines, else: not hung up.
  bool carrier() override;
  // CTS where the device has modem lines, else true.
  bool cts() override;
  // Lowering DTR on a socket shuts it down; on a device without modem
  // lines DTR and RTS are not there to change.
  void set_dtr(bool on) override;
  void set_rts(bool on) override;
  // The peer has gone: end of file, a read or write error, a hang-up
  // reported by the system.
  bool hung_up() const override { return hung_up_; }
  // A device whose carrier is DCD: a change of it does not wake a wait.
  bool has_modem_lines() const override { return has_modem_lines_; }
  // Takes the open device as one with modem lines although its driver
  // reports none (a pty standing in for a modem line in tests): the door
  // then waits on it as on a modem, and its carrier is "not hung up".
  void assume_modem_lines() { has_modem_lines_ = is_tty_; }

  // Blocks in poll until input waits (unless !want_input: the reader has no
  // room and leaves it in the system's buffer), the line hangs up, there is
  // room for output (only when want_output), or timeout_ms passed
  // (negative: no limit).
  void wait(int timeout_ms, bool want_output, bool want_input) override;

 private:
  // The steps of open(): what the last open found is forgotten; the
  // descriptors are taken (0, or the open's DOS error with failure_ set);
  // what they are is learnt; they are made non-blocking, a terminal raw;
  // a pipe's SIGPIPE is ignored.
  void forget_last_open();
  int take_descriptors(const LineChoice& choice, int& in, int& out);
  int open_device(const std::string& path, int& fd);
  void learn_kind(int in);
  void make_non_blocking(int in, int out);
  void take_terminal(int in);
  void make_raw(int in);
  void ignore_own_hang_up(int in);
  void ignore_sigpipe();

  void note_hang_up();
  void refresh_state();
  void forget_kept();

  std::string name_;
  std::string failure_;
  int failure_errno_ = 0;
  int in_fd_ = -1;
  int out_fd_ = -1;
  bool owns_fds_ = false;   // opened by us: close them at close()
  bool connected_ = false;  // a connection the door made back to the host
  int kept_fd_ = -1;        // that connection, kept over a close for the next open
  std::string kept_name_;
  bool is_socket_ = false;
  bool is_tty_ = false;
  bool has_modem_lines_ = false;
  bool hung_up_ = false;
  bool ignoring_sigpipe_ = false;
  bool ignoring_sighup_ = false;

  // Settings found at open, put back at close.
  bool saved_tty_ = false;
  int saved_tty_fd_ = -1;
  alignas(8) unsigned char saved_termios_[64] = {};  // a struct termios, kept opaque
  int saved_in_flags_ = -1;
  int saved_out_flags_ = -1;
  alignas(8) unsigned char saved_sigpipe_[256] = {};  // a struct sigaction, kept opaque
  alignas(8) unsigned char saved_sighup_[256] = {};

  int64_t last_check_ms_ = -1;
  int64_t last_read_ms_ = -1;
  bool dcd_cached_ = true;
};

}  // namespace wn::platform
