// The wait for the rest of a caller's key sequence, on a set clock: any
// line speed, any bytes after the ESC, arriving any time apart (the door
// looks when a byte arrives or when its wait runs out):
//   - the window is 50 ms at least and never more than a 110 bps line's;
//   - a wait is always for some time, and never beyond the window;
//   - a whole sequence is what the scanner finds in the bytes so far;
//     a sequence is given up only when its next byte came later than the
//     window after the one before (or none came);
//   - a clock that goes back (past midnight) never makes it wait on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/caller_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Kind = wn::CallerSequence::Kind;
  if (size < 3) return 0;
  const int32_t bps = data[0] << 8 | data[1];
  const int32_t window = wn::caller_escape_window_ms(bps);
  if (window < wn::kEscapeWindowMs || window > 910) std::abort();
  // The flag byte: the clock starts near midnight, so that it may wrap.
  const bool near_midnight = data[2] & 1;
  const int32_t day_ms = 86400 * 1000;
  const int32_t start = near_midnight ? day_ms - 1 - (data[2] >> 1) * 4 : 1000;

  // Then pairs: the gap before a byte (in 4 ms steps), and the byte.
  std::string bytes = "\x1b";
  std::vector<int32_t> arrivals = {start};
  for (size_t i = 3; i + 1 < size && bytes.size() < 24; i += 2) {
    arrivals.push_back(arrivals.back() + data[i] * 4);
    bytes += static_cast<char>(data[i + 1]);
  }

  wn::EscapeWait wait(window, start);
  int32_t now = start;
  size_t have = 1;
  bool wrapped = false;
  auto clock = [&](int32_t t) {
    if (t >= day_ms) wrapped = true;
    return t % day_ms;
  };
  wn::EscapeWait::Step step = wait.look(bytes.substr(0, have), clock(now));
  while (step.kind == Kind::partial) {
    if (step.wait_ms <= 0 || step.wait_ms > window) std::abort();
    if (have < bytes.size() && now + step.wait_ms >= arrivals[have]) {
      now = arrivals[have];
      ++have;
    } else {
      now += step.wait_ms;
      // No byte is coming: the wait must run out.
      if (have == bytes.size() && now - arrivals[have - 1] > window + 1) std::abort();
    }
    step = wait.look(bytes.substr(0, have), clock(now));
    if (now - start > 100 * 1000) std::abort();  // it ends
  }

  const wn::CallerSequence all = wn::scan_caller_sequence(bytes.substr(0, have));
  if (step.kind == Kind::complete) {
    if (all.kind != Kind::complete || step.length != all.length) std::abort();
  }
  // Given up with the sequence still open: only when the next byte was
  // later than the window after the one before, or none came, or the
  // clock went back.
  const bool gave_up = step.kind == Kind::lone && all.kind == Kind::partial;
  if (gave_up && !wrapped && have < bytes.size() && arrivals[have] - arrivals[have - 1] < window)
    std::abort();
  return 0;
}
