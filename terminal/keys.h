#pragma once
// Waiting for the caller: one key at a time from the key stash, the sysop's
// key file, the local keyboard or the modem, while the carrier, the time
// limit and the keyboard time-out are watched.

#include <cstdint>
#include <optional>

#include "serial/port_state.h"

namespace wn {
struct TerminalContext;

// Key codes besides ordinary characters (and kKeyCallEnding, which the
// serial driver gives too).
inline constexpr uint8_t kKeyNone = 255;    // nothing (or a sysop key consumed)
inline constexpr uint8_t kKeyAborted = 11;  // output was aborted (Ctrl-K)
// The control keys that edit a line or end it.
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyLineFeed = 10;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEsc = 27;
inline constexpr uint8_t kKeyDelete = 127;

// A local key or a stashed key is waiting; unless the caller is local, also
// a byte from the modem or a lost carrier (so that waits notice it).
bool key_waiting(TerminalContext& d);
// Waits for one key. Returns 227 as soon as call_ending is set.
uint8_t get_key(TerminalContext& d);
// 255 when no key is waiting within `ms` milliseconds, else get_key.
uint8_t get_key_within(TerminalContext& d, int16_t ms);
// A lost carrier (after a second's grace) ends the call.
void check_carrier(TerminalContext& d);
// "Keyboard Time Expired!" and the end of the call.
void keyboard_time_expired(TerminalContext& d);
// One slice of a wait for output that the caller holds (Ctrl-S). The call's
// clocks run on as in a key wait: a hold as long as the keyboard time-out
// ends the call as the time-out does, and a used-up time limit ends it as
// ever; either lets the held output go first. Once the call is ending a hold
// no longer holds. The serial driver's waits call it through the context.
void wait_while_held(TerminalContext& d);

// Whether get_key beeps at this many seconds of waiting with a time-out of
// `limit` seconds: at the minute marks 2, 30, 55 and 58 inside the last 90.
bool keyboard_timeout_beeps(int32_t elapsed, int32_t limit);

// The seconds one key wait has waited, and what they bring: the status
// line's refresh and the time-out's beeps at the minute marks, and the
// keyboard time-out, which never strikes while the sysop chats. get_key
// steps it each time no source had a key.
class KeyWaitClock {
 public:
  explicit KeyWaitClock(TerminalContext& d);
  // Sleeps while the second is the one last seen, else acts on the new
  // one; kKeyCallEnding when the keyboard time-out strikes (the call then
  // ends), else nothing.
  std::optional<uint8_t> step(TerminalContext& d);

 private:
  int32_t seconds_waited(int32_t now);
  void status_tick(TerminalContext& d, int32_t& elapsed, int32_t now);

  int32_t start_;  // second of the day the wait (re)started
  int32_t last_seen_ = 0;
  const int32_t limit_;  // the keyboard time-out in seconds; 0: none
};

}  // namespace wn
