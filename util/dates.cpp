#include "util/dates.h"

#include <algorithm>
#include <array>

#include "platform/idle.h"
#include "util/util_context.h"

namespace wn {

std::string two_digits(int n) {
  if (n < 0) n = -n;
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string date_text(const platform::Clock& clock) {
  auto t = clock.now();
  return two_digits(t.month) + "-" + two_digits(t.day) + "-" + two_digits(t.year - 1900);
}

std::string date_yymmdd(const platform::Clock& clock) {
  auto t = clock.now();
  return two_digits(t.year - 1900) + two_digits(t.month) + two_digits(t.day);
}

std::string yymmdd_to_date_text(std::string_view yymmdd) {
  std::string s(yymmdd.substr(0, 6));
  s.resize(6, ' ');
  return s.substr(2, 2) + "-" + s.substr(4, 2) + "-" + s.substr(0, 2);
}

std::string time_text(const platform::Clock& clock) {
  auto t = clock.now();
  return two_digits(t.hour) + ":" + two_digits(t.minute);
}

int32_t seconds_since_midnight(const platform::Clock& clock) {
  auto t = clock.now();
  return t.hour * 3600 + t.minute * 60 + t.second;
}

int32_t msec_since_midnight(const platform::Clock& clock) {
  auto t = clock.now();
  return t.hour * 3600000 + t.minute * 60000 + t.second * 1000 + t.hundredths * 10;
}

int16_t minutes_since_midnight(const platform::Clock& clock) {
  auto t = clock.now();
  return static_cast<int16_t>(t.hour * 60 + t.minute);
}

namespace {
constexpr int64_t kMsecPerDay = 86'400'000;
}  // namespace

void delay_msec(UtilContext& d, int32_t n) {
  const int64_t start = msec_since_midnight(d.clock);
  for (;;) {
    // The clock counts in hundredths: sleep to just past the end, or past
    // midnight when that comes first. Nothing is read during a delay, so
    // input does not end the sleep: a line that stays readable (a caller
    // gone, a modem's answer nobody takes) would cut it into slices.
    const int64_t before = msec_since_midnight(d.clock);
    const int64_t left = std::min(start + n, kMsecPerDay) - before + 10;
    if (d.clock.is_set()) {
      release_time_slice(d);
    } else if (left > 0) {  // a clock that jumped may already be past the end
      d.before_wait();
      platform::wait_readable({}, static_cast<int>(left));
    }
    const int64_t now = msec_since_midnight(d.clock);
    if (now > start + n || now < start) return;
  }
}

namespace {

// What ends a wait early: the caller's line while it can still say
// something (a line that has hung up reads as ready for ever), the local
// keyboard, and the descriptors the layers above added.
std::array<int, 4> wake_fds(UtilContext& d) {
  const int line = d.line.fd();
  auto live = [&](int fd) { return fd >= 0 && fd == line && d.line.hung_up() ? -1 : fd; };
  return {live(line), d.keyboard.fd(), live(d.util.wake_fds[0]), live(d.util.wake_fds[1])};
}

}  // namespace

void release_time_slice(UtilContext& d) {
  d.before_wait();
  if (d.clock.is_set()) {
    d.clock.advance_ms(platform::kTimeSliceMs);
    return;
  }
  platform::release_time_slice(wake_fds(d));
}

void wait_for_input(UtilContext& d, int32_t ms) {
  if (d.clock.is_set()) {
    release_time_slice(d);
    return;
  }
  d.before_wait();
  // A key begun at the keyboard (a lone ESC) is decided by a deadline of
  // its own; the wait ends there, so that the key acts at once.
  if (const int decided = d.keyboard.ms_until_decided(); decided >= 0) ms = std::min(ms, decided);
  platform::sleep_until_input(wake_fds(d), ms);
}

}  // namespace wn
