#include "serial/filtered_line.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/clock.h"
#include "serial/charset_probe.h"

namespace wn {
namespace {

// How long a telnet client has to answer the door's offers before the
// terminal is asked for its character set.
constexpr int kNegotiationWaitMs = 1000;
// Output bytes filtered in one write: bounds what waits on the wire.
constexpr size_t kFilterChunk = 1024;
// Closing or shutting the line waits this many slices for output still on
// the wire (two seconds).
constexpr int kWireDrainSlices = 40;
constexpr int kWireDrainSliceMs = 50;
// A write refused longer ago than this starts a new stall (the driver did
// not try in between, e.g. while the caller held output).
constexpr int64_t kStallGapMs = 1000;

}  // namespace

int FilteredLine::open(const LineChoice& choice) {
  close();
  const int err = under_.open(choice);
  if (err == 0) start(choice);
  return err;
}

void FilteredLine::start(const LineChoice& choice) {
  if (choice.telnet) {
    telnet_ = std::make_unique<Telnet>();
    telnet_->offer();
    flush_wire();
  }
  if (choice.charset == CallerCharset::automatic) {
    if (!probed_utf8_) probed_utf8_ = probe_charset();
    utf8_ = *probed_utf8_;
  } else {
    utf8_ = choice.charset == CallerCharset::utf8;
  }
}

void FilteredLine::close() {
  if (under_.is_open()) drain_wire();
  stop();
  under_.close();
}

void FilteredLine::stop() {
  stalled_since_ms_ = last_write_try_ms_ = -1;
  stalled_out_ = false;
  telnet_.reset();
  after_cr_ = false;
  utf8_ = false;
  wire_.clear();
  typed_ahead_.clear();
  decoder_.reset();
}

void FilteredLine::set_dtr(bool on) {
  if (!on && under_.is_open() && !under_.has_modem_lines()) drain_wire();
  under_.set_dtr(on);
}

void FilteredLine::wait(int timeout_ms, bool want_output, bool want_input) {
  if (stalled_out_) return under_.wait(timeout_ms, false, false);  // dead: the time-out only
  if (want_input && !typed_ahead_.empty()) return;                 // keys are waiting already
  const bool wire_waiting = !wire().empty();
  under_.wait(timeout_ms, want_output || wire_waiting, want_input);
  if (wire_waiting) flush_wire();
}

size_t FilteredLine::read(uint8_t* buf, size_t n) {
  if (!under_.is_open() || n == 0 || stalled_out_) return 0;
  if (!typed_ahead_.empty()) return take_typed_ahead(buf, n);
  flush_wire();  // answers to the caller's negotiation go first
  const size_t got = under_.read(buf, n);
  if (got == 0) return 0;
  if (!active()) return drop_enter_nul(buf, got);
  // Filtering only ever takes bytes away, so the keys fit where the bytes were.
  std::string plain;
  const size_t kept = unwrap(buf, got, plain);
  keys_.clear();
  decode_keys(telnet_ ? reinterpret_cast<const uint8_t*>(plain.data()) : buf, kept, keys_);
  std::memcpy(buf, keys_.data(), keys_.size());
  return keys_.size();
}

size_t FilteredLine::take_typed_ahead(uint8_t* buf, size_t n) {
  const size_t k = std::min(n, typed_ahead_.size());
  std::memcpy(buf, typed_ahead_.data(), k);
  typed_ahead_.erase(0, k);
  return k;
}

// The caller's bytes without telnet's commands (into `plain`, answers
// queued on the wire and sent) or without an Enter's NUL (in place).
size_t FilteredLine::unwrap(uint8_t* bytes, size_t n, std::string& plain) {
  if (!telnet_) return drop_enter_nul(bytes, n);
  telnet_->receive(bytes, n, plain);
  flush_wire();
  return plain.size();
}

size_t FilteredLine::drop_enter_nul(uint8_t* bytes, size_t n) {
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool rest_of_enter = after_cr_ && bytes[i] == 0;
    after_cr_ = bytes[i] == '\r';
    if (!rest_of_enter) bytes[kept++] = bytes[i];
  }
  return kept;
}

void FilteredLine::decode_keys(const uint8_t* bytes, size_t n, std::string& keys) {
  if (!utf8_) {
    keys.append(reinterpret_cast<const char*>(bytes), n);
    return;
  }
  for (size_t i = 0; i < n; ++i) decoder_.feed(bytes[i], keys);
}

// Only the tail of one character, and the answers to the caller's
// negotiation, ever wait on the wire: the driver's ring keeps the rest, so
// "the ring has drained" still means the caller has (nearly) everything.
size_t FilteredLine::write(const uint8_t* buf, size_t n) {
  if (stalled_out_) return n;  // into the void, as on a line hung up
  const size_t taken = !active() && wire_.empty() ? under_.write(buf, n) : write_filtered(buf, n);
  if (taken > 0 || n == 0) {
    stalled_since_ms_ = -1;
    return taken;
  }
  return stalled() ? n : 0;
}

bool FilteredLine::stalled() {
  const int64_t now = platform::monotonic_ms();
  if (stalled_since_ms_ < 0 || now - last_write_try_ms_ > kStallGapMs) stalled_since_ms_ = now;
  last_write_try_ms_ = now;
  stalled_out_ = now - stalled_since_ms_ >= stall_limit_ms_;
  // A socket is shut, as the door ends a call: the line under knows it too.
  if (stalled_out_ && !under_.has_modem_lines()) under_.set_dtr(false);
  return stalled_out_;
}

size_t FilteredLine::write_filtered(const uint8_t* buf, size_t n) {
  if (!under_.is_open() || under_.hung_up()) return n;
  if (n == 0) return 0;
  if (!flush_wire()) return under_.hung_up() ? n : 0;
  const size_t take = encode(buf, n);
  const size_t sent = send_wire();
  std::string& w = wire();
  if (under_.hung_up()) {
    w.clear();
    return n;
  }
  size_t taken = 0;
  while (taken < take && (taken == 0 ? 0 : form_ends_[taken - 1]) < sent) ++taken;
  if (taken == 0) {
    w.clear();
    return 0;
  }
  w = w.substr(sent, form_ends_[taken - 1] - sent);
  return taken;
}

// The door's bytes onto the (empty) wire, each one's form noted where it
// ends; returns how many bytes were taken.
size_t FilteredLine::encode(const uint8_t* buf, size_t n) {
  std::string& w = wire();
  const size_t take = std::min(n, kFilterChunk);
  form_ends_.clear();
  for (size_t i = 0; i < take; ++i) {
    if (!telnet_ && utf8_) {
      append_cp437_as_utf8(buf + i, 1, w);
    } else if (!telnet_) {
      w += static_cast<char>(buf[i]);
    } else if (utf8_) {
      std::string form;
      append_cp437_as_utf8(buf + i, 1, form);
      telnet_->send(reinterpret_cast<const uint8_t*>(form.data()), form.size());
    } else {
      telnet_->send(buf + i, 1);
    }
    form_ends_.push_back(w.size());
  }
  return take;
}

// As much of the wire as the line takes now; the wire is left as it was.
size_t FilteredLine::send_wire() {
  const std::string& w = wire();
  size_t sent = 0;
  while (sent < w.size()) {
    size_t k = under_.write(reinterpret_cast<const uint8_t*>(w.data()) + sent, w.size() - sent);
    if (k == 0 || under_.hung_up()) break;
    sent += k;
  }
  return sent;
}

void FilteredLine::drain_wire() {
  for (int i = 0; !flush_wire() && !under_.hung_up() && i < kWireDrainSlices; ++i)
    under_.wait(kWireDrainSliceMs, /*want_output=*/true, /*want_input=*/false);
}

bool FilteredLine::flush_wire() {
  std::string& w = wire();
  size_t done = 0;
  while (done < w.size() && !under_.hung_up()) {
    size_t sent = under_.write(reinterpret_cast<const uint8_t*>(w.data()) + done, w.size() - done);
    if (sent == 0) break;
    done += sent;
  }
  if (under_.hung_up()) {
    w.clear();  // lost with the caller
  } else {
    w.erase(0, done);
  }
  return w.empty();
}

// Asks the terminal (see charset_probe.h). The keys typed meanwhile are
// kept for the door, decoded once the answer is known.
bool FilteredLine::probe_charset() {
  std::string keys;
  auto pump_until = [&](int64_t deadline, auto done) {
    uint8_t buf[256];
    while (!done() && !under_.hung_up()) {
      flush_wire();
      int64_t left = deadline - platform::monotonic_ms();
      if (left <= 0) return;
      under_.wait(static_cast<int>(left), !wire().empty(), /*want_input=*/true);
      size_t n = under_.read(buf, sizeof buf);
      if (telnet_) {
        telnet_->receive(buf, n, keys);
      } else {
        keys.append(reinterpret_cast<const char*>(buf), drop_enter_nul(buf, n));
      }
    }
  };
  if (telnet_)
    pump_until(platform::monotonic_ms() + kNegotiationWaitMs, [&] { return telnet_->settled(); });

  auto send = [&](std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (telnet_) {
      telnet_->send(bytes, text.size());
    } else {
      wire_.append(text);
    }
  };
  send(kCharsetProbe);
  std::optional<int> column;
  pump_until(platform::monotonic_ms() + kCharsetProbeWaitMs,
             [&] { return (column = take_cursor_report(keys)).has_value(); });
  send(kCharsetProbeErase);
  flush_wire();

  const bool utf8 = column && probe_shows_utf8(*column);
  utf8_ = utf8;
  decode_keys(reinterpret_cast<const uint8_t*>(keys.data()), keys.size(), typed_ahead_);
  return utf8;
}

}  // namespace wn
