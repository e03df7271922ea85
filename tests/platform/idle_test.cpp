/*
 * Compares wall time with processor time to show that waiting blocks instead of spinning. A pipe
 * serves as the input: a wait must end as soon as a byte is there, while a time slice must last
 * about its full length even when unread input is waiting.
 */
#include "platform/idle.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

namespace wn::platform {
namespace {

using namespace std::chrono;

double cpu_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

TEST(Idle, WaitWakesAtOnceOnInput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The -1 entry must be passed over, and the empty pipe lets the 20 ms run out.
  const int watched[] = {-1, fds[0]};
  EXPECT_FALSE(wait_readable(watched, 20));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  const auto start = steady_clock::now();
  EXPECT_TRUE(wait_readable(watched, 10000));
  EXPECT_LT(steady_clock::now() - start, seconds(1));
  close(fds[0]);
  close(fds[1]);
}

TEST(Idle, TimeSlicesCostNoProcessorTime) {
  const double cpu0 = cpu_seconds();
  const auto start = steady_clock::now();
  for (int i = 0; i < 30; ++i) release_time_slice({});
  const auto waited = steady_clock::now() - start;
  // Thirty slices must take at least 80 percent of their nominal time; multiplying before dividing
  // keeps integer arithmetic from turning 8 / 10 into zero.
  EXPECT_GE(waited, milliseconds(30 * kTimeSliceMs * 8 / 10));
  // Blocking, not spinning: a small fraction of the wall time.
  EXPECT_LT(cpu_seconds() - cpu0, duration<double>(waited).count() / 4);
}

TEST(Idle, UnreadInputDoesNotTurnSlicesIntoASpin) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);  // waiting, and never read
  const int watched[] = {fds[0]};
  const double cpu0 = cpu_seconds();
  const auto start = steady_clock::now();
  for (int i = 0; i < 30; ++i) release_time_slice(watched);
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, milliseconds(30 * kTimeSliceMs * 8 / 10));
  EXPECT_LT(cpu_seconds() - cpu0, duration<double>(waited).count() / 4);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace wn::platform
