#include "terminal/caller_keys.h"

#include <algorithm>
#include <string>

#include "serial/serial_port.h"
#include "terminal/keys.h"
#include "terminal/terminal_context.h"
#include "util/dates.h"

namespace wn {
namespace {

constexpr uint8_t kEsc = 27;

// The speed at the front of the host's connect text ("2400", "14400/ARQ"),
// 0 when there is none ("Local").
int32_t leading_bps(std::string_view text) {
  int32_t bps = 0;
  for (size_t i = 0; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
    bps = bps * 10 + (text[i] - '0');
  return bps;
}

}  // namespace

CallerSequenceReader::CallerSequenceReader()
    : reader_({.strict = true, .longest = kLongestKeySequence}) {
  reader_.feed(kEsc);
}

CallerSequence CallerSequenceReader::read(std::string_view bytes) {
  using Kind = CallerSequence::Kind;
  // ECMA-48's order, 16 bytes at most: anything else leaves the ESC alone
  // and the rest is typed.
  for (; read_ < bytes.size() && found_.kind == Kind::partial; ++read_) {
    switch (reader_.feed(static_cast<uint8_t>(bytes[read_]))) {
      case EscapeReader::Event::none: break;
      case EscapeReader::Event::csi:
      case EscapeReader::Event::ss3: found_ = {Kind::complete, read_ + 1}; break;
      default: found_ = {}; break;
    }
  }
  return found_;
}

CallerSequence scan_caller_sequence(std::string_view bytes) {
  return CallerSequenceReader().read(bytes);
}

int32_t caller_escape_window_ms(int32_t bps) {
  // The slowest line a caller can have; a speed below it is no speed.
  constexpr int32_t kSlowestBps = 110;
  if (bps < kSlowestBps) return kEscapeWindowMs;
  // Ten characters of ten bits each.
  return std::max(kEscapeWindowMs, (100 * 1000 + bps - 1) / bps);
}

EscapeWait::Step EscapeWait::look(std::string_view bytes, int32_t now_ms) {
  using Kind = CallerSequence::Kind;
  if (bytes.size() > seen_) {
    seen_ = bytes.size();
    last_byte_ms_ = now_ms;
  }
  const CallerSequence seq = sequence_.read(bytes);
  if (seq.kind != Kind::partial) return {seq.kind, seq.length, 0};
  const int64_t waited = static_cast<int64_t>(now_ms) - last_byte_ms_;
  if (waited < 0 || waited >= window_ms_) return {Kind::lone, 0, 0};
  return {Kind::partial, 0, static_cast<int32_t>(window_ms_ - waited)};
}

uint8_t caller_escape_key(TerminalContext& d) {
  using Kind = CallerSequence::Kind;
  EscapeWait wait(caller_escape_window_ms(leading_bps(d.host.connect_text)),
                  msec_since_midnight(d.clock));
  for (;;) {
    // What the line holds now goes into the ring (the polled path takes
    // one byte a look).
    for (size_t i = 0; i < kLongestKeySequence; ++i) {
      const int16_t had = d.port.receive.count;
      if (!byte_waiting(d) || d.port.receive.count == had) break;
    }
    const std::string ahead =
        std::string(1, static_cast<char>(kEsc)) + peek_received(d, kLongestKeySequence - 1);
    const EscapeWait::Step step = wait.look(ahead, msec_since_midnight(d.clock));
    if (step.kind == Kind::complete) {
      skip_received(d.port, step.length - 1);
      return kKeyNone;
    }
    if (step.kind == Kind::lone || !carrier_present(d)) return kEsc;
    wait_for_input(d, step.wait_ms);
  }
}

}  // namespace wn
