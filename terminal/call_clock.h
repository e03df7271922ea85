#pragma once
// The caller's time: minutes used and left from the door file's logon
// minute and allowances, the cut for a scheduled host event, credits, and
// the end of the call when the time is used up.

#include <cstdint>

#include "platform/clock.h"

namespace wn {
struct DoorFile;
struct TerminalContext;

// Minutes since the door file's logon minute (a call that passed midnight
// counts on).
int16_t minutes_used(const platform::Clock& clock, const DoorFile& f);
// Minutes left from the door file's allowances, stored in its
// minutes_left (which $TIME$ and the saved door file show) and returned.
int16_t update_time_left(const platform::Clock& clock, DoorFile& f);
// Shortens the call for the host's event (the notice once a call). Mode 1:
// true when the event now bounds the call; mode 0: true when the event time
// has come.
bool apply_event_limit(TerminalContext& d, int mode);
// No time is left and the call is not yet ending (never locally nor during
// a chat): what check_time_limit acts on. The door file's minutes_left is
// brought up to date on the way (update_time_left).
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
