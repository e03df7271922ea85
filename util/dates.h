#pragma once
// Dates and times of the door's clock, and waiting. The readings take the
// clock alone; the waits take the context, whose hook shows and sends what
// was written before the door sleeps.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace wn {

struct UtilContext;

std::string two_digits(int n);  // (n / 10) % 10 and n % 10: "05", 126 gives "26"
std::string date_text(const platform::Clock& clock);       // MM-DD-YY
std::string date_yymmdd(const platform::Clock& clock);     // YYMMDD
std::string yymmdd_to_date_text(std::string_view yymmdd);  // 921231 gives 12-31-92
std::string time_text(const platform::Clock& clock);       // HH:MM, 24-hour
int32_t seconds_since_midnight(const platform::Clock& clock);
int32_t msec_since_midnight(const platform::Clock& clock);  // in steps of 10 ms
int16_t minutes_since_midnight(const platform::Clock& clock);

// Waits n milliseconds in one sleep that input does not cut short; ends
// early when midnight passes.
void delay_msec(UtilContext& d, int32_t n);
// Gives up the processor for one short slice, waking at once on new input
// from the caller's line or the local keyboard. While the clock
// is set (tests), nothing sleeps: the set clock moves on by one slice.
void release_time_slice(UtilContext& d);
// Sleeps until new input from the caller's line or the local keyboard, or
// until `ms` milliseconds passed, in one blocking wait. While the clock is
// set (tests), it is one slice of simulated time, as release_time_slice.
void wait_for_input(UtilContext& d, int32_t ms);

}  // namespace wn
