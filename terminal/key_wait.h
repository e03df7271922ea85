#pragma once
// How long the key wait may sleep. Between keys the wait has something to do
// only at a few seconds of waiting (the status-line refreshes and beeps at
// the minute marks 2, 30, 55 and 58, the keyboard time-out, the restart of
// its clock) and at each new minute of the day (the caller's time limit);
// it sleeps from one of those to the next, and input wakes it at once.

#include <cstdint>

namespace wn {
struct UtilContext;

// A key wait longer than this starts its clock again (as midnight does).
inline constexpr int32_t kKeyWaitRestartSeconds = 9999;

// The minute marks of a key wait, 2, 30, 55 and 58 seconds into each
// minute of waiting: the status line is refreshed and the time-out beeps.
bool is_status_tick(int32_t elapsed);

// The elapsed waiting second after `last_seen` at which the wait next acts:
// a minute mark, the time-out `limit` (0: none), or the restart after 9999.
int32_t next_key_wait_second(int32_t last_seen, int32_t limit);

// Sleeps until input arrives or the next second at which the wait acts
// (waiting since second-of-day `start`); a modem line's carrier is looked at
// every second. With a set clock, one slice of simulated time.
void sleep_between_keys(UtilContext& d, int32_t start, int32_t last_seen, int32_t limit);

}  // namespace wn
