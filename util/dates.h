#pragma once
// Dates, times and clocks over the door's clock (d.clock), and waiting.

#include <cstdint>
#include <string>
#include <string_view>

namespace wn {

struct UtilContext;

std::string two_digits(int n);            // (n / 10) % 10 and n % 10: "05", 126 gives "26"
std::string date_text(UtilContext& d);    // MM-DD-YY
std::string date_yymmdd(UtilContext& d);  // YYMMDD
std::string yymmdd_to_date_text(std::string_view yymmdd);  // 921231 gives 12-31-92
std::string time_text(UtilContext& d);                     // HH:MM, 24-hour
int32_t seconds_since_midnight(UtilContext& d);
int32_t msec_since_midnight(UtilContext& d);  // in steps of 10 ms
int16_t minutes_since_midnight(UtilContext& d);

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
