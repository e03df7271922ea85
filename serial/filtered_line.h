#pragma once
// The caller's line as the driver reads and writes it: the line's protocol
// over the seam. A decorator of any LinePort (the real line, or a test's
// in-memory one), so the same filters run on both:
//
//   telnet        on a line whose choice says so: the door negotiates,
//                 escapes 255 and takes the commands out of the keys;
//   UTF-8         for a caller whose terminal decodes it, the door's code
//                 page 437 is translated both ways (CALLER_CHARSET, or the
//                 terminal asked once at the first open: charset_probe.h);
//   CR NUL        without telnet, a NUL right after a CR is the rest of
//                 the caller's Enter (hosts that strip telnet pass it on)
//                 and is taken out;
//   stall limit   a caller who has taken no byte of output for that long
//                 has in effect hung up (stopped reading, connection kept),
//                 and would otherwise hold the door for ever.
//
// The driver above sees the door's own bytes and keys. What a filter has
// to send waits on the wire until the line under it takes it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/line_choice.h"
#include "common/utf8.h"
#include "platform/line_port.h"
#include "serial/telnet.h"

namespace wn {

class FilteredLine final : public platform::LinePort {
 public:
  explicit FilteredLine(platform::LinePort& under) : under_(under) {}
  FilteredLine(const FilteredLine&) = delete;
  FilteredLine& operator=(const FilteredLine&) = delete;

  // Opens the line under and starts the filters the choice asks for. With
  // CallerCharset::automatic the terminal is asked once (a telnet line
  // negotiates first); later opens keep that answer.
  int open(const LineChoice& choice) override;
  // Filtered output still on the wire goes out first (for a while).
  void close() override;
  bool is_open() const override { return under_.is_open(); }
  const std::string& name() const override { return under_.name(); }
  const std::string& failure() const override { return under_.failure(); }
  int failure_errno() const override { return under_.failure_errno(); }
  int fd() const override { return under_.fd(); }
  int out_fd() const override { return under_.out_fd(); }

  size_t read(uint8_t* buf, size_t n) override;
  bool read_just_now() const override { return under_.read_just_now(); }
  // A byte counts as taken once its form has gone out, whole or in part.
  size_t write(const uint8_t* buf, size_t n) override;

  bool carrier() override { return !stalled_out_ && under_.carrier(); }
  bool cts() override { return under_.cts(); }
  // Lowering DTR on a line without modem lines ends the call: what waits on
  // the wire goes out first.
  void set_dtr(bool on) override;
  void set_rts(bool on) override { under_.set_rts(on); }
  bool hung_up() const override { return stalled_out_ || under_.hung_up(); }
  bool has_modem_lines() const override { return under_.has_modem_lines(); }
  // Keys kept from the probe end a wait for input at once; output waiting
  // on the wire is wanted out.
  void wait(int timeout_ms, bool want_output, bool want_input) override;

  void set_stall_limit_ms(int64_t ms) { stall_limit_ms_ = ms; }
  static constexpr int64_t kDefaultStallLimitMs = 120'000;

 private:
  void start(const LineChoice& choice);
  void stop();
  bool active() const { return telnet_ != nullptr || utf8_; }
  std::string& wire() { return telnet_ ? telnet_->wire() : wire_; }
  // Sends what waits on the wire; true once nothing does.
  bool flush_wire();
  // The same, waiting for room a while.
  void drain_wire();
  // The steps of a read: the caller's bytes after telnet (or with the NUL
  // of an Enter taken out), then in the door's code page.
  size_t take_typed_ahead(uint8_t* buf, size_t n);
  size_t unwrap(uint8_t* bytes, size_t n, std::string& plain);
  size_t drop_enter_nul(uint8_t* bytes, size_t n);
  void decode_keys(const uint8_t* bytes, size_t n, std::string& keys);
  // The steps of a write: the door's bytes as the wire wants them, then as
  // much of the wire as the line takes.
  size_t write_filtered(const uint8_t* buf, size_t n);
  size_t encode(const uint8_t* buf, size_t n);
  // A write the line took none of: true once the stall limit has passed.
  bool stalled();
  size_t send_wire();
  bool probe_charset();

  platform::LinePort& under_;
  std::unique_ptr<Telnet> telnet_;
  bool after_cr_ = false;  // without telnet: the last byte read was a CR
  bool utf8_ = false;
  Utf8Decoder decoder_;
  std::string wire_;
  std::string keys_;                 // a read's keys, decoded
  std::vector<size_t> form_ends_;    // a write's bytes: where each one's form ends on the wire
  std::string typed_ahead_;          // keys that came while the terminal was asked
  std::optional<bool> probed_utf8_;  // the terminal's answer, kept across opens

  int64_t stall_limit_ms_ = kDefaultStallLimitMs;
  int64_t stalled_since_ms_ = -1;
  int64_t last_write_try_ms_ = -1;
  bool stalled_out_ = false;
};

}  // namespace wn
