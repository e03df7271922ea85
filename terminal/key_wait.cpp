#include "terminal/key_wait.h"

#include <algorithm>

#include "util/dates.h"
#include "util/util_context.h"

namespace wn {
namespace {

// A modem line's DCD does not wake a sleep: it is read this often.
constexpr int32_t kCarrierCheckMs = 1000;
// The clock reads in hundredths: land a little inside the target second.
constexpr int32_t kLandingMs = 10;

}  // namespace

bool is_status_tick(int32_t elapsed) {
  switch (elapsed % 60) {
    case 2:
    case 30:
    case 55:
    case 58: return true;
    default: return false;
  }
}

int32_t next_key_wait_second(int32_t last_seen, int32_t limit) {
  int32_t next = last_seen + 1;
  while (!is_status_tick(next)) ++next;  // at most a minute on
  if (limit > last_seen) next = std::min(next, limit);
  return std::min(next, kKeyWaitRestartSeconds + 1);
}

void sleep_between_keys(UtilContext& d, int32_t start, int32_t last_seen, int32_t limit) {
  if (d.clock.is_set()) {
    release_time_slice(d);
    return;
  }
  const int32_t now_ms = msec_since_midnight(d.clock);
  const int32_t now_s = now_ms / 1000;
  // The next minute of the day: the time limit, and midnight's restart.
  int32_t target = (now_s / 60 + 1) * 60;
  target = std::min(target, start + next_key_wait_second(last_seen, limit));
  int32_t ms = std::max(target * 1000 - now_ms, 0) + kLandingMs;
  if (d.line.has_modem_lines()) ms = std::min(ms, kCarrierCheckMs);
  wait_for_input(d, ms);
}

}  // namespace wn
