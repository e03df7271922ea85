#include "terminal/call_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/host_config.h"
#include "host/user_record.h"
#include "terminal/caller_log.h"
#include "terminal/output.h"
#include "terminal/terminal_context.h"
#include "util/dates.h"

namespace wn {

namespace {

constexpr int16_t kMinutesPerDay = 1440;

// Minutes held in 16 bits stop at the ends instead of wrapping: a large
// credit must never turn into a loss of time.
int16_t saturate(int32_t minutes) {
  return static_cast<int16_t>(std::clamp<int32_t>(minutes, INT16_MIN, INT16_MAX));
}

// The minute of the call: the minute of the day, counted on past midnight.
int32_t call_minute(const platform::Clock& clock, const DoorFile& f) {
  int32_t now = minutes_since_midnight(clock);
  if (now < f.logon_minute()) now += kMinutesPerDay;
  return now;
}

// The minutes left before they are held in 16 bits.
int32_t unbounded_time_left(const platform::Clock& clock, const DoorFile& f) {
  return int32_t{f.minutes_allowed()} + f.conference_minutes() + f.credit_minutes() +
         f.prior_minutes() - minutes_used(clock, f);
}

}  // namespace

int16_t minutes_used(const platform::Clock& clock, const DoorFile& f) {
  return static_cast<int16_t>(call_minute(clock, f) - f.logon_minute());
}

int16_t update_time_left(const platform::Clock& clock, DoorFile& f) {
  int16_t left = saturate(unbounded_time_left(clock, f));
  f.set_minutes_left(left);
  return left;
}

bool apply_event_limit(TerminalContext& d, int mode) {
  if (!d.host.pcb.event_set) return false;
  const int16_t event_left = event_minutes_left(d.clock, d.host);
  if (!d.host.pcb.event_no_shorten && event_left < update_time_left(d.clock, d.host.door_file)) {
    if (d.in.event_notice_pending) {
      display_line(
          d,
          "$WHITE$Time limit reduced from ($TIME$) because an event is scheduled in $5W$ minutes.",
          {.p5w = static_cast<uint16_t>(event_left)});
      d.in.event_notice_pending = false;
    }
    // So that the next update_time_left equals the minutes to the event.
    DoorFile& f = d.host.door_file;
    f.set_conference_minutes(
        saturate(f.conference_minutes() + event_left - unbounded_time_left(d.clock, f)));
  }
  if (mode == 1) return update_time_left(d.clock, d.host.door_file) >= event_left;
  return event_left + d.host.pcb.event_before < 1;
}

bool time_limit_reached(TerminalContext& d) {
  return is_ordinary_caller(d.host.door_mode) && !d.in.chat_active &&
         update_time_left(d.clock, d.host.door_file) <= 0 && !d.host.call_ending;
}

void check_time_limit(TerminalContext& d) {
  if (d.in.in_check_time_limit) return;
  d.in.in_check_time_limit = true;
  if (time_limit_reached(d)) {
    d.host.call_ending = true;
    new_line(d);
    log_line(d, "Time Limit Exceeded!", true);
  }
  d.in.in_check_time_limit = false;
}

void add_time_credit(TerminalContext& d, int32_t seconds) {
  if (d.in.in_add_time_credit) return;
  d.in.in_add_time_credit = true;
  int16_t minutes = saturate(seconds / 60);
  d.in.last_credit_minutes = minutes;
  DoorFile& f = d.host.door_file;
  f.set_credit_minutes(saturate(int32_t{f.credit_minutes()} + minutes));
  // No more time than 16 bits of minutes left hold, so that the time left
  // and the event cut below stay exact.
  if (const int32_t over = unbounded_time_left(d.clock, f) - INT16_MAX; minutes > 0 && over > 0)
    f.set_credit_minutes(saturate(f.credit_minutes() - over));
  // A credit never carries the caller past a scheduled event.
  if (minutes > 0) apply_event_limit(d, 1);
  d.in.in_add_time_credit = false;
}

void show_time_left(TerminalContext& d) {
  display_text(d, "$YELLOW$($RED$@TIMELEFT@ left$YELLOW$) ");
}

void settle_time_charge(TerminalContext& d) {
  // Minutes spent in the current function are charged at its rate: a rate
  // below 1.0 gives part of them back as credit, one above takes more.
  // The door runs every function at 1.0, so this charges nothing.
  const int32_t now = call_minute(d.clock, d.host.door_file);
  if (d.in.function_start_minute >= 0) {
    const int32_t spent = now - d.in.function_start_minute;
    const double rate = d.in.current_entry.rate1;
    if (spent > 0 && rate != 1.0) {
      auto credit = static_cast<int16_t>(std::lround(static_cast<double>(spent) * (1.0 - rate)));
      DoorFile& f = d.host.door_file;
      f.set_credit_minutes(static_cast<int16_t>(f.credit_minutes() + credit));
    }
  }
  d.in.function_start_minute = now;
}

void save_user(TerminalContext& d) {
  settle_time_charge(d);
  write_user_record(d);
}

}  // namespace wn
