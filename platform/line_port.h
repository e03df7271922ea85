#pragma once
// The caller's line as the serial driver and the layers above it use it:
// the seam between the door and its connection. The real line
// (platform::Line, line.h) is the one a context is built on unless it is
// built on another; tests build theirs on an in-memory line, so the driver
// runs on bytes the test scripts, with no descriptors and no sleeps.
//
// Only what the driver and the waits above it call is here. The meaning of
// each call is the real line's: reads and writes never block, a dead line
// takes every byte, and wait() is the one call that gives up time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/line_choice.h"

namespace wn::platform {

class LinePort {
 public:
  virtual ~LinePort() = default;

  // Opens the line the choice names (common/line_choice.h): 0, or a DOS
  // error code with name() saying what failed and failure() why. A line
  // opened again starts afresh: a hang-up of the last open is forgotten.
  virtual int open(const LineChoice& choice) = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  virtual const std::string& name() const = 0;
  virtual const std::string& failure() const = 0;
  // The system's error number behind failure() (platform/tcp_connect.h's
  // kUnknownHost for a name no lookup knows); 0 when it was not the
  // system's.
  virtual int failure_errno() const = 0;
  // The descriptors a wait polls and an external program inherits (read
  // side, write side); -1 where the line has none.
  virtual int fd() const = 0;
  virtual int out_fd() const = 0;

  // Bytes read into buf; 0 when nothing is waiting (or after a hang-up).
  virtual size_t read(uint8_t* buf, size_t n) = 0;
  // A look for a waiting byte now would mostly find none: the line was
  // read a moment ago.
  virtual bool read_just_now() const = 0;
  // Bytes taken; 0 when the line has no room now.
  virtual size_t write(const uint8_t* buf, size_t n) = 0;

  virtual bool carrier() = 0;
  virtual bool cts() = 0;
  virtual void set_dtr(bool on) = 0;
  virtual void set_rts(bool on) = 0;
  virtual bool hung_up() const = 0;
  // Carrier is a modem's DCD, which a change of does not wake a wait.
  virtual bool has_modem_lines() const = 0;

  // Gives up the processor until input waits (only when want_input), there
  // is room for output (only when want_output), the line hangs up, or
  // timeout_ms passed (negative: no limit). A dead line ends a wait only
  // by its time-out.
  virtual void wait(int timeout_ms, bool want_output, bool want_input) = 0;
};

}  // namespace wn::platform
