#pragma once
// An in-memory caller's line for tests of the serial driver and the layers
// above it. The test scripts what the caller types (now, or at a time of
// the set clock), reads back what the door sent, and decides when the
// caller hangs up, stops reading, or what the modem lines say. A wait
// hands the set clock the time it would have slept, up to the next byte the
// script brings, and returns: nothing sleeps, and every run is the same.
//
//   test::MemoryLine line;               // before the context it serves
//   test::TestSerialContext d(line);
//   line.attach(d);                      // port 1 open on it, the clock set
//   line.type("y\r");
//   ... run the door ...
//   EXPECT_EQ(line.take_sent(), "...");
//
// Times are milliseconds of the set clock since attach(). A door that keeps
// waiting on the line with no byte moving either way (a loop that would
// hang on a real line) fails the test after kIdleWaitLimit waits, and the
// line then hangs up, which ends every wait of the driver.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/line_port.h"

namespace wn {
struct SerialContext;
}

namespace wn::test {

class MemoryLine final : public platform::LinePort {
 public:
  // An hour of the driver's 10 ms wait slices.
  static constexpr int kIdleWaitLimit = 360'000;

  MemoryLine() = default;
  MemoryLine(const MemoryLine&) = delete;
  MemoryLine& operator=(const MemoryLine&) = delete;

  // Opens the line and selects port 1 on the ring-buffer driver (or the
  // polled path when via_bios), as open_port would, on a context built on
  // this line. Sets the context's clock when it is not set; the line's
  // times are that clock's. Links with the serial driver
  // (memory_line_attach.cpp).
  void attach(SerialContext& d, bool via_bios = false);
  // Takes its time from `clock` (attach does this).
  void run_on(platform::Clock& clock);

  // The caller types `keys`: now, or `after_ms` from now.
  void type(std::string_view keys) { type_after(0, keys); }
  void type_after(int64_t after_ms, std::string_view keys);
  // Keys that have arrived and that the door has not read yet.
  size_t unread() const;

  // Everything the door sent, and what it sent since the last take.
  const std::string& sent() const { return sent_; }
  std::string take_sent();
  // What the door had sent by `at_ms`.
  std::string sent_by(int64_t at_ms) const;
  // Milliseconds since attach on the set clock.
  int64_t now_ms() const;
  // The door's writes to the line so far that moved bytes.
  size_t write_count() const { return writes_.size(); }

  // The caller stops reading: the line takes `still_takes` more bytes,
  // then has no room. read_on(): the caller reads everything again, at once.
  void stop_reading(size_t still_takes = 0);
  void read_on();
  // The caller reads at most `bytes` at a time: a full line gets its room
  // back at the door's next wait for it (a terminal reading at its pace).
  void read_in_pieces(size_t bytes);

  // The caller hangs up: what was typed before is still read, nothing
  // more arrives, and output is lost. The caller stays gone: a later open
  // starts afresh, as a real line's does, and finds that out again.
  void hang_up();
  // A line with modem lines: carrier is DCD (up at first), and so is CTS.
  void give_modem_lines() { modem_lines_ = true; }
  void set_dcd(bool on) { dcd_ = on; }
  void set_cts(bool on) { cts_ = on; }
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }

  // platform::LinePort
  int open(const LineChoice& choice) override;
  void close() override;
  bool is_open() const override { return open_; }
  const std::string& name() const override { return name_; }
  const std::string& failure() const override { return none_; }
  int failure_errno() const override { return 0; }
  int fd() const override { return -1; }
  int out_fd() const override { return -1; }
  size_t read(uint8_t* buf, size_t n) override;
  bool read_just_now() const override { return false; }
  size_t write(const uint8_t* buf, size_t n) override;
  bool carrier() override;
  bool cts() override { return !open_ || !modem_lines_ || cts_; }
  void set_dtr(bool on) override;
  void set_rts(bool on) override { rts_ = on; }
  bool hung_up() const override { return hung_up_; }
  bool has_modem_lines() const override { return modem_lines_; }
  void wait(int timeout_ms, bool want_output, bool want_input) override;

 private:
  struct Arrival {
    int64_t at_ms;
    std::string bytes;
  };
  struct Write {
    int64_t at_ms;
    size_t end;  // sent_.size() after it
  };
  static constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

  // The clock's milliseconds, counted across days.
  int64_t clock_ms() const;
  bool input_now() const;
  size_t room() const { return room_limit_ == kNoLimit ? kNoLimit : room_limit_ - unread_out_; }
  void note_idle_wait();
  // A line opened again after the caller went learns it at its next use.
  void notice_caller_gone();

  platform::Clock* clock_ = nullptr;
  int64_t start_ms_ = 0;
  std::deque<Arrival> arrivals_;  // in order of time
  std::string sent_;
  std::vector<Write> writes_;
  size_t taken_ = 0;  // sent_ bytes already taken

  size_t room_limit_ = kNoLimit;  // bytes the caller may leave unread
  size_t unread_out_ = 0;         // the door's bytes the caller has not read yet
  bool reading_ = true;           // the caller reads at the door's waits

  std::string name_;
  std::string none_;
  bool open_ = false;
  bool hung_up_ = false;
  bool caller_gone_ = false;  // hung up, or the line shut by the door
  bool modem_lines_ = false;
  bool dcd_ = true;
  bool cts_ = true;
  bool dtr_ = false;
  bool rts_ = false;
  int idle_waits_ = 0;
};

}  // namespace wn::test
