#include "terminal/keys.h"

#include "platform/hangup_signals.h"
#include "serial/serial_port.h"
#include "terminal/call_clock.h"
#include "terminal/caller_keys.h"
#include "terminal/caller_log.h"
#include "terminal/function_table.h"
#include "terminal/key_wait.h"
#include "terminal/output.h"
#include "terminal/terminal_context.h"
#include "util/dates.h"
#include "util/text_file.h"

namespace wn {

namespace {

// What one look at a source of keys gives: a key to return, or nothing yet.
using KeyOrNothing = std::optional<uint8_t>;

// A byte from the caller, or a cursor key's whole sequence as none;
// kKeyCallEnding when there is none after all.
uint8_t caller_byte(TerminalContext& d) {
  uint8_t byte = receive_byte(d);
  if (byte == 27) byte = caller_escape_key(d);
  if (byte != kKeyCallEnding) d.in.key_from_caller = true;
  return byte;
}

// A key typed ahead: one stashed, else the next of the sysop's key file
// (closed once it is read to its end).
KeyOrNothing typed_ahead_key(TerminalContext& d) {
  if (!d.out.key_stash.empty()) {
    auto key = static_cast<uint8_t>(d.out.key_stash.front());
    d.out.key_stash.erase(0, 1);
    return key;
  }
  if (d.in.key_file.mode != TextMode::closed) {
    if (text_at_end(d, d.in.key_file)) {
      close_text(d, d.in.key_file);
    } else {
      return read_text_char(d, d.in.key_file);
    }
  }
  return std::nullopt;
}

// Let a Ctrl-S from the caller through as an ordinary key while we wait.
void let_hold_key_through(TerminalContext& d) {
  drain_output(d);
  d.port.hold_char = kHoldNothing;
}

// kKeyCallEnding once the call is over: the host's hang-up signal at the
// console, a carrier lost for good, or call_ending. What the caller sent
// before the carrier went comes first.
KeyOrNothing key_at_call_end(TerminalContext& d) {
  // The host's hang-up signal ends a call at the console too, where no
  // carrier is watched.
  if (d.host.local_connection && platform::hangup_signalled()) d.host.call_ending = true;
  if (!d.host.local_connection && !carrier_present(d)) {
    // What the caller sent before going was typed while the caller was
    // there (the Enter that finished a line): it is taken first.
    if (byte_waiting(d)) {
      const uint8_t byte = caller_byte(d);
      if (byte != kKeyCallEnding) return byte;
    }
    check_carrier(d);
    if (!carrier_present(d)) return kKeyCallEnding;
  }
  if (d.host.call_ending) return kKeyCallEnding;
  return std::nullopt;
}

// A key from the local keyboard. A sysop's extended key goes to
// on_sysop_key and gives kKeyNone.
KeyOrNothing local_key(TerminalContext& d) {
  if (!d.keyboard.key_waiting()) return std::nullopt;
  uint8_t key = d.keyboard.read_key();
  if (key == 0) {
    d.on_sysop_key(d.keyboard.read_key());
    return kKeyNone;
  }
  return key == kKeyCallEnding ? kKeyNone : key;
}

// A key from the caller's line, unless the caller is local.
KeyOrNothing caller_key(TerminalContext& d) {
  if (d.host.local_connection || !byte_waiting(d)) return std::nullopt;
  const uint8_t byte = caller_byte(d);
  if (byte != kKeyCallEnding) return byte;
  return std::nullopt;
}

// A hang-up that the last look at the line found, to be acted on now: the
// wait's sleep no longer wakes for a line that has hung up.
bool line_just_hung_up(TerminalContext& d) {
  return !d.host.local_connection && d.filtered_line.hung_up() && !carrier_present(d);
}

// The key loop proper; get_key wraps it so that every return re-selects the
// function that was current when the wait began.
uint8_t wait_for_key(TerminalContext& d) {
  d.in.key_from_caller = false;
  if (KeyOrNothing key = typed_ahead_key(d)) return *key;
  let_hold_key_through(d);
  KeyWaitClock clock(d);
  for (;;) {
    check_time_limit(d);
    if (KeyOrNothing key = key_at_call_end(d)) return *key;
    if (KeyOrNothing key = local_key(d)) return *key;
    if (d.out.line_count >= kLineAborted) return kKeyAborted;
    if (KeyOrNothing key = caller_key(d)) return *key;
    if (line_just_hung_up(d)) continue;
    if (KeyOrNothing key = clock.step(d)) return *key;
  }
}

}  // namespace

KeyWaitClock::KeyWaitClock(TerminalContext& d)
    : start_(seconds_since_midnight(d.clock)),
      limit_(60 * static_cast<int32_t>(d.host.pcb.keyboard_timeout)) {}

std::optional<uint8_t> KeyWaitClock::step(TerminalContext& d) {
  const int32_t now = seconds_since_midnight(d.clock);
  int32_t elapsed = seconds_waited(now);
  if (elapsed == last_seen_) {
    sleep_between_keys(d, start_, last_seen_, limit_);
  } else {
    if (limit_ > 0 && elapsed >= limit_) {
      keyboard_time_expired(d);
      return kKeyCallEnding;
    }
    if (is_status_tick(elapsed)) status_tick(d, elapsed, now);
  }
  last_seen_ = elapsed;
  return std::nullopt;
}

// Past midnight, or after kKeyWaitRestartSeconds, the wait starts again.
int32_t KeyWaitClock::seconds_waited(int32_t now) {
  int32_t elapsed = now - start_;
  if (elapsed < 0 || elapsed > kKeyWaitRestartSeconds) {
    elapsed = 0;
    start_ = now;
  }
  return elapsed;
}

void KeyWaitClock::status_tick(TerminalContext& d, int32_t& elapsed, int32_t now) {
  d.on_status_tick();
  // The time-out never strikes while the sysop chats.
  if (elapsed >= 55 && d.in.chat_active) {
    elapsed = 0;
    start_ = now;
  }
  if (keyboard_timeout_beeps(elapsed, limit_)) beep(d);
}

bool keyboard_timeout_beeps(int32_t elapsed, int32_t limit) {
  return limit > 0 && limit - elapsed < 90 && is_status_tick(elapsed);
}

bool key_waiting(TerminalContext& d) {
  if (d.keyboard.key_waiting() || !d.out.key_stash.empty()) return true;
  if (d.host.local_connection) return false;
  return byte_waiting(d) || !carrier_present(d);
}

uint8_t get_key(TerminalContext& d) {
  const FunctionCode function = d.in.current_function;
  uint8_t key = wait_for_key(d);
  select_function(d, function);
  return key;
}

uint8_t get_key_within(TerminalContext& d, int16_t ms) {
  const int32_t start = msec_since_midnight(d.clock);
  while (!key_waiting(d)) {
    wait_for_input(d, start + ms - msec_since_midnight(d.clock) + 10);
    int32_t now = msec_since_midnight(d.clock);
    if (now > start + ms || now < start) return kKeyNone;
  }
  return get_key(d);
}

void check_carrier(TerminalContext& d) {
  if (d.host.local_connection || carrier_present(d)) return;
  if (d.in.in_check_carrier) return;
  d.in.in_check_carrier = true;
  if (!d.host.call_ending && !d.host.logoff_done) {
    // A modem's carrier may come back within the second; a hang-up the
    // host signalled does not (its grace period is short), nor does a
    // socket's, a pty's or standard input and output's.
    if (!platform::hangup_signalled() && d.line.is_open() && d.line.has_modem_lines())
      delay_msec(d, 1000);
    // A stop before the line opened has no carrier to lose.
    const bool never_opened = d.in.in_fatal_error && !d.line.is_open();
    if (!carrier_present(d) && is_ordinary_caller(d.host.door_mode) && !never_opened) {
      new_line(d);
      log_line(d, "Carrier Lost ...", true);
    }
  }
  // Even a carrier that came back during the grace second ends the call.
  d.host.call_ending = true;
  d.in.in_check_carrier = false;
}

void wait_while_held(TerminalContext& d) {
  if (d.host.call_ending || d.in.ending_hold) {
    release_hold(d);
    return;
  }
  release_time_slice(d);
  const int32_t now = seconds_since_midnight(d.clock);
  if (d.in.hold_seen != d.port.hold_count) {
    d.in.hold_seen = d.port.hold_count;
    d.in.hold_start = now;
  }
  int32_t held_for = now - d.in.hold_start;
  if (held_for < 0) held_for += 86400;  // past midnight
  const int32_t limit = 60 * static_cast<int32_t>(d.host.pcb.keyboard_timeout);
  const bool timed_out = limit > 0 && held_for >= limit;
  if (!timed_out && !time_limit_reached(d)) return;
  d.in.ending_hold = true;
  release_hold(d);
  if (timed_out) {
    keyboard_time_expired(d);
  } else {
    check_time_limit(d);
  }
  d.in.ending_hold = false;
}

void keyboard_time_expired(TerminalContext& d) {
  new_line(d);
  log_line(d, "Keyboard Time Expired!", true);
  d.host.call_ending = true;
}

}  // namespace wn
