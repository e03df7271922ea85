#include "platform/idle.h"

#include <poll.h>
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

void release_time_slice(std::span<const int> wake_fds) {
  std::vector<pollfd> set = poll_set(wake_fds);
  // Input that is already waiting was there for the loop to take; if the
  // loop leaves it, it must not cut every slice short, or the wait spins.
  if (!set.empty() && poll(set.data(), set.size(), 0) > 0) {
    std::erase_if(set, [](const pollfd& p) { return p.revents != 0; });
    for (pollfd& p : set) p.revents = 0;
  }
  poll(set.data(), set.size(), kTimeSliceMs);
}

}  // namespace wn::platform
