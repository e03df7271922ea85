#pragma once
// The caller's time: minutes used and left from the door file's logon
// minute and allowances, the cut for a scheduled host event, credits, and
// the end of the call when the time is used up.

#include <cstdint>

namespace wn {
struct TerminalContext;

// Minutes since logon (a call that passed midnight counts on).
int16_t minutes_used(TerminalContext& d);
// Minutes left; also stored in the door file's minutes_left.
int16_t time_left(TerminalContext& d);
// Shortens the call for the host's event (the notice once a call). Mode 1:
// true when the event now bounds the call; mode 0: true when the event time
// has come.
bool apply_event_limit(TerminalContext& d, int mode);
// No time is left and the call is not yet ending (never locally nor during
// a chat): what check_time_limit acts on.
bool time_limit_reached(TerminalContext& d);
// Ends the call when no time is left (never locally nor during a chat).
void check_time_limit(TerminalContext& d);
// Adds seconds / 60 (toward zero) minutes to credit_minutes; a positive
// credit is then bounded by the event.
void add_time_credit(TerminalContext& d, int32_t seconds);
// "(45 left) " in yellow and red, before the More prompt.
void show_time_left(TerminalContext& d);
// Brings the time charge of the current function up to date (save_user
// calls this before the user record is written). With the rate of 1.0 that
// every function has, nothing is charged.
void settle_time_charge(TerminalContext& d);
// Settles the time charge, then writes the whole user record back in place.
void save_user(TerminalContext& d);

}  // namespace wn
