#include "platform/clock.h"

#include <ctime>
#include <sys/time.h>

namespace wn::platform {
namespace {

DosDateTime from_tm(const std::tm& tm, int hundredths) {
  DosDateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.hundredths = hundredths;
  t.weekday = tm.tm_wday;
  return t;
}

}  // namespace

int64_t monotonic_ms() {
  // The coarse clock (a few milliseconds a tick) is all the timing that
  // uses this needs, and costs a fraction of the precise one on every kick.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

DosDateTime Clock::now() const {
  if (fixed_) return *fixed_;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return from_tm(tm, static_cast<int>(ts.tv_nsec / 10'000'000));
}

void Clock::set(const DosDateTime& t) { fixed_ = t; }

void Clock::advance_ms(int64_t ms) {
  if (!fixed_) return;
  std::tm tm{};
  tm.tm_year = fixed_->year - 1900;
  tm.tm_mon = fixed_->month - 1;
  tm.tm_mday = fixed_->day;
  tm.tm_hour = fixed_->hour;
  tm.tm_min = fixed_->minute;
  tm.tm_sec = fixed_->second;
  tm.tm_isdst = -1;
  int64_t total_cs = fixed_->hundredths + ms / 10;
  int64_t carry_s = total_cs / 100;
  int cs = static_cast<int>(total_cs % 100);
  if (cs < 0) cs += 100, --carry_s;
  tm.tm_sec += static_cast<int>(carry_s);
  // timegm/gmtime keep the arithmetic free of daylight-saving jumps.
  time_t t = timegm(&tm);
  std::tm out{};
  gmtime_r(&t, &out);
  fixed_ = from_tm(out, cs);
}

}  // namespace wn::platform
