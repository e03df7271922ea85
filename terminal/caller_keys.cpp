/*
 * Tells a plain ESC from the caller apart from the start of a cursor or function key's sequence.
 * scan_caller_sequence only classifies bytes. caller_escape_key hands it the ESC plus what the
 * receive ring holds, looks again while the answer is partial, and takes bytes out of the ring
 * only for a whole sequence.
 */
#include "terminal/caller_keys.h"

#include <string>

#include "serial/serial_port.h"
#include "terminal/keys.h"
#include "terminal/terminal_context.h"
#include "util/dates.h"

namespace wn {
namespace {

// No key's sequence is longer; a longer run is no sequence.
constexpr size_t kLongestSequence = 16;
constexpr uint8_t kEsc = 27;

bool is_final(char c) { return c >= 0x40 && c <= 0x7E; }
bool is_parameter(char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(char c) { return c >= 0x20 && c <= 0x2F; }

}  // namespace

CallerSequence scan_caller_sequence(std::string_view bytes) {
  using Kind = CallerSequence::Kind;
  // A bare ESC counts as partial, not lone, so that caller_escape_key waits for what may follow.
  if (bytes.size() < 2) return {Kind::partial, 0};
  if (bytes[1] == 'O') {
    if (bytes.size() < 3) return {Kind::partial, 0};
    return is_final(bytes[2]) ? CallerSequence{Kind::complete, 3} : CallerSequence{};
  }
  if (bytes[1] != '[') return {};
  // The linux console's F1..F5: ESC [ [ and a letter.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4) return {Kind::partial, 0};
    return is_final(bytes[3]) ? CallerSequence{Kind::complete, 4} : CallerSequence{};
  }
  bool intermediates = false;
  for (size_t i = 2; i < bytes.size() && i < kLongestSequence; ++i) {
    const char c = bytes[i];
    if (is_parameter(c) && !intermediates) continue;
    if (is_intermediate(c)) {
      intermediates = true;
      continue;
    }
    // ESC [ 1 ; 5 C ends at i = 5, so its length is 6. A parameter byte after an intermediate also
    // lands here and makes it no sequence.
    return is_final(c) ? CallerSequence{Kind::complete, i + 1} : CallerSequence{};
  }
  return bytes.size() >= kLongestSequence ? CallerSequence{} : CallerSequence{Kind::partial, 0};
}

uint8_t caller_escape_key(TerminalContext& d) {
  using Kind = CallerSequence::Kind;
  const int32_t start = msec_since_midnight(d.clock);
  for (;;) {
    // What the line holds now goes into the ring (the polled path takes
    // one byte a look).
    for (size_t i = 0; i < kLongestSequence; ++i) {
      const int16_t had = d.port.receive.count;
      if (!byte_waiting(d) || d.port.receive.count == had) break;
    }
    const std::string ahead =
        std::string(1, static_cast<char>(kEsc)) + peek_received(d, kLongestSequence - 1);
    const CallerSequence seq = scan_caller_sequence(ahead);
    if (seq.kind == Kind::complete) {
      // The ESC itself was taken before this call: for ESC [ A, length 3, two bytes are dropped.
      skip_received(d.port, seq.length - 1);
      return kKeyNone;
    }
    if (seq.kind == Kind::lone) return kEsc;
    const int32_t now = msec_since_midnight(d.clock);
    // A clock below start has passed midnight; the wait then ends at once with a plain ESC.
    if (now < start || now >= start + kCallerEscapeHoldMs || !carrier_present(d)) return kEsc;
    wait_for_input(d, start + kCallerEscapeHoldMs - now);
  }
}

}  // namespace wn
