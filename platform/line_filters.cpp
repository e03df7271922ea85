#include "platform/line.h"

// The line's byte filters: telnet, the caller's character set and the
// question that finds it. What they have to send waits on the wire until
// the line takes it.

#include <algorithm>
#include <cstring>
#include <poll.h>

#include "platform/charset_probe.h"

namespace wn::platform {
namespace {

// How long a telnet client has to answer the door's offers before the
// terminal is asked for its character set.
constexpr int kNegotiationWaitMs = 1000;
// Output bytes filtered in one write: bounds what waits on the wire.
constexpr size_t kFilterChunk = 1024;

}  // namespace

size_t Line::read_filtered(uint8_t* buf, size_t n) {
  if (!typed_ahead_.empty()) {
    size_t k = std::min(n, typed_ahead_.size());
    std::memcpy(buf, typed_ahead_.data(), k);
    typed_ahead_.erase(0, k);
    return k;
  }
  flush_wire();
  size_t got = read_raw(buf, n);
  if (got == 0) return 0;
  // Filtering only ever takes bytes away, so the keys fit where the bytes were.
  keys_.clear();
  if (telnet_) {
    std::string plain;
    telnet_->receive(buf, got, plain);
    flush_wire();  // answers to the caller's negotiation
    decode_keys(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), keys_);
  } else {
    decode_keys(buf, drop_enter_nul(buf, got), keys_);
  }
  std::memcpy(buf, keys_.data(), keys_.size());
  return keys_.size();
}

// A byte counts as taken once its form has gone out, whole or in part: the
// driver's ring keeps the rest, so "the ring has drained" still means the
// caller has (nearly) everything. Only the tail of one character, and the
// answers to the caller's negotiation, ever wait on the wire.
size_t Line::write_filtered(const uint8_t* buf, size_t n) {
  if (out_fd_ < 0 || hung_up_) return n;
  if (n == 0) return 0;
  if (!flush_wire()) return hung_up_ ? n : 0;
  std::string& w = wire();  // empty now
  const size_t take = std::min(n, kFilterChunk);
  form_ends_.clear();
  for (size_t i = 0; i < take; ++i) {
    if (!telnet_) {
      append_cp437_as_utf8(buf + i, 1, w);
    } else if (utf8_) {
      std::string form;
      append_cp437_as_utf8(buf + i, 1, form);
      telnet_->send(reinterpret_cast<const uint8_t*>(form.data()), form.size());
    } else {
      telnet_->send(buf + i, 1);
    }
    form_ends_.push_back(w.size());
  }
  size_t sent = 0;
  while (sent < w.size()) {
    size_t k = write_raw(reinterpret_cast<const uint8_t*>(w.data()) + sent, w.size() - sent);
    if (k == 0 || hung_up_) break;
    sent += k;
  }
  if (hung_up_) {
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

void Line::drain_wire(int64_t limit_ms) {
  for (int64_t until = monotonic_ms() + limit_ms;
       !flush_wire() && !hung_up_ && monotonic_ms() < until;) {
    pollfd p{out_fd_, POLLOUT, 0};
    poll(&p, 1, 50);
  }
}

bool Line::flush_wire() {
  std::string& w = wire();
  size_t done = 0;
  while (done < w.size() && !hung_up_) {
    size_t sent = write_raw(reinterpret_cast<const uint8_t*>(w.data()) + done, w.size() - done);
    if (sent == 0) break;
    done += sent;
  }
  if (hung_up_) {
    w.clear();  // lost with the caller
  } else {
    w.erase(0, done);
  }
  return w.empty();
}

size_t Line::drop_enter_nul(uint8_t* bytes, size_t n) {
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool rest_of_enter = after_cr_ && bytes[i] == 0;
    after_cr_ = bytes[i] == '\r';
    if (!rest_of_enter) bytes[kept++] = bytes[i];
  }
  return kept;
}

void Line::decode_keys(const uint8_t* bytes, size_t n, std::string& keys) {
  if (!utf8_) {
    keys.append(reinterpret_cast<const char*>(bytes), n);
    return;
  }
  for (size_t i = 0; i < n; ++i) decoder_.feed(bytes[i], keys);
}

// Asks the terminal (see charset_probe.h). The keys typed meanwhile are
// kept for the door, decoded once the answer is known.
bool Line::probe_charset() {
  std::string keys;
  auto pump_until = [&](int64_t deadline, auto done) {
    uint8_t buf[256];
    while (!done() && !hung_up_) {
      flush_wire();
      int64_t left = deadline - monotonic_ms();
      if (left <= 0) return;
      wait(static_cast<int>(left), !wire().empty(), /*want_input=*/true);
      size_t n = read_raw(buf, sizeof buf);
      if (telnet_) {
        telnet_->receive(buf, n, keys);
      } else {
        keys.append(reinterpret_cast<const char*>(buf), drop_enter_nul(buf, n));
      }
    }
  };
  if (telnet_) pump_until(monotonic_ms() + kNegotiationWaitMs, [&] { return telnet_->settled(); });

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
  pump_until(monotonic_ms() + kCharsetProbeWaitMs,
             [&] { return (column = take_cursor_report(keys)).has_value(); });
  send(kCharsetProbeErase);
  flush_wire();

  const bool utf8 = column && probe_shows_utf8(*column);
  utf8_ = utf8;
  decode_keys(reinterpret_cast<const uint8_t*>(keys.data()), keys.size(), typed_ahead_);
  return utf8;
}

}  // namespace wn::platform
