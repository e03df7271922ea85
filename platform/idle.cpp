#include "platform/idle.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace wn::platform {
namespace {

// The descriptors that are not negative, as a poll set.
std::vector<pollfd> poll_set(std::span<const int> fds) {
  std::vector<pollfd> set;
  set.reserve(fds.size());
  for (int fd : fds)
    if (fd >= 0) set.push_back(pollfd{fd, POLLIN, 0});
  return set;
}

}  // namespace

bool wait_readable(std::span<const int> fds, int timeout_ms) {
  std::vector<pollfd> set = poll_set(fds);
  return poll(set.data(), set.size(), timeout_ms) > 0;
}

namespace {

// Drops from the set what is ready now; true when anything was.
bool drop_ready(std::vector<pollfd>& set) {
  if (set.empty() || poll(set.data(), set.size(), 0) <= 0) return false;
  std::erase_if(set, [](const pollfd& p) { return p.revents != 0; });
  for (pollfd& p : set) p.revents = 0;
  return true;
}

}  // namespace

void release_time_slice(std::span<const int> wake_fds) {
  std::vector<pollfd> set = poll_set(wake_fds);
  // Input that is already waiting was there for the loop to take; if the
  // loop leaves it, it must not cut every slice short, or the wait spins.
  drop_ready(set);
  poll(set.data(), set.size(), kTimeSliceMs);
}

void sleep_until_input(std::span<const int> wake_fds, int timeout_ms) {
  std::vector<pollfd> set = poll_set(wake_fds);
  if (drop_ready(set)) timeout_ms = std::min(timeout_ms, kTimeSliceMs);
  poll(set.data(), set.size(), std::max(timeout_ms, 0));
}

}  // namespace wn::platform
