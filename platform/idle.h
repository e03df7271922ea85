#pragma once
// Giving up the processor while the door waits. The wait blocks in poll(2),
// so a waiting door uses no processor time and still wakes at once on input.

#include <span>

namespace wn::platform {

// How long one released time slice lasts at most.
inline constexpr int kTimeSliceMs = 10;

// Blocks until one of `fds` is readable (or has hung up) or `timeout_ms`
// passed (a negative time-out waits without limit). Negative descriptors are
// ignored. Returns true when one of them is ready.
bool wait_readable(std::span<const int> fds, int timeout_ms);

// One time slice: at most kTimeSliceMs, ended early by new input on one of
// `wake_fds`. Input already waiting when the slice starts does not end it,
// so a loop that leaves input unread still sleeps instead of spinning.
void release_time_slice(std::span<const int> wake_fds);

// Sleeps until new input on one of `wake_fds` or `timeout_ms` passed: one
// blocking poll however long the wait. Input already waiting when it starts
// (left unread by the loop) does not end it; the wait is then cut to one time
// slice, so that input arriving behind it is still noticed soon.
void sleep_until_input(std::span<const int> wake_fds, int timeout_ms);

}  // namespace wn::platform
