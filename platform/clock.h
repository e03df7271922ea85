#pragma once
// The DOS date and time. One seam: a test sets the time, and it stays set
// (moving only when the test advances it) until unset.

#include <cstdint>
#include <optional>

namespace wn::platform {

struct DosDateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  int weekday = 0;  // 0 = Sunday
};

// Milliseconds of a clock that never goes back, in ticks of a few
// milliseconds (for the line's, the driver's and the screen's own timing).
int64_t monotonic_ms();

class Clock {
 public:
  // The set time when one is set, else the local wall clock.
  DosDateTime now() const;
  void set(const DosDateTime& t);
  // Moves a set time on by that many milliseconds (days roll over).
  void advance_ms(int64_t ms);
  void unset() { fixed_.reset(); }
  bool is_set() const { return fixed_.has_value(); }

 private:
  std::optional<DosDateTime> fixed_;
};

}  // namespace wn::platform
