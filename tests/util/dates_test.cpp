/*
 * Checks the date and time texts, the counts since midnight and the delay, all of which take their
 * time from the context's clock. A clock that has been set stands in for real time and is moved on
 * by the delay itself, while an untouched clock makes the delay really wait.
 */
#include "util/dates.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/layer_contexts.h"

namespace wn {
namespace {

// Only the last two digits are kept, so 126 gives "26" and 100 gives "00".
TEST(Dates, TwoDigits) {
  EXPECT_EQ(two_digits(7), "07");
  EXPECT_EQ(two_digits(0), "00");
  EXPECT_EQ(two_digits(126), "26");
  EXPECT_EQ(two_digits(100), "00");
}

TEST(Dates, TextsAndCountsFromTheClock) {
  test::TestUtilContext d;
  // The seventh field is hundredths of a second, so 47 adds 470 ms to the 47109 whole seconds
  // since midnight.
  d.clock.set({2000, 1, 3, 13, 5, 9, 47, 1});
  EXPECT_EQ(date_text(d.clock), "01-03-00");
  EXPECT_EQ(date_yymmdd(d.clock), "000103");
  EXPECT_EQ(time_text(d.clock), "13:05");
  EXPECT_EQ(seconds_since_midnight(d.clock), 13 * 3600 + 5 * 60 + 9);
  EXPECT_EQ(msec_since_midnight(d.clock), (13 * 3600 + 5 * 60 + 9) * 1000 + 470);
  EXPECT_EQ(minutes_since_midnight(d.clock), 13 * 60 + 5);

  d.clock.set({2026, 12, 31, 0, 0, 0, 0, 4});
  EXPECT_EQ(date_text(d.clock), "12-31-26");
  EXPECT_EQ(date_yymmdd(d.clock), "261231");
}

TEST(Dates, YymmddToDateText) {
  EXPECT_EQ(yymmdd_to_date_text("921231"), "12-31-92");
  EXPECT_EQ(yymmdd_to_date_text("9212"), "12-  -92");  // short input: no read past it
}

TEST(Dates, DelayMovesASetClockWithoutSleeping) {
  test::TestUtilContext d;
  d.clock.set({2000, 1, 3, 12, 0, 0, 0, 1});
  const auto real_start = std::chrono::steady_clock::now();
  delay_msec(d, 3000);
  EXPECT_LT(std::chrono::steady_clock::now() - real_start, std::chrono::seconds(2));
  // Noon is 12 * 3600000 ms, so this leaves just the time the delay added.
  const int32_t passed = msec_since_midnight(d.clock) - 12 * 3600000;
  EXPECT_GT(passed, 3000);
  EXPECT_LE(passed, 3100);
}

// Half a second before midnight, a delay of a minute stops within the first second of the new day
// and does not run to its full length.
TEST(Dates, DelayEndsWhenMidnightPasses) {
  test::TestUtilContext d;
  d.clock.set({2000, 1, 3, 23, 59, 59, 50, 1});
  delay_msec(d, 60000);
  const auto t = d.clock.now();
  EXPECT_EQ(t.day, 4);
  EXPECT_LT(msec_since_midnight(d.clock), 1000);
}

TEST(Dates, DelayOnTheRealClockWaits) {
  test::TestUtilContext d;
  const auto start = std::chrono::steady_clock::now();
  delay_msec(d, 120);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound is under the 120 ms asked for, which leaves room for a coarse clock.
  EXPECT_GE(waited, std::chrono::milliseconds(100));
  EXPECT_LT(waited, std::chrono::seconds(5));
}

}  // namespace
}  // namespace wn
