#include "platform/idle.h"

#include <cerrno>
#include <poll.h>
#include <vector>

namespace wn::platform {

bool wait_readable(std::span<const int> fds, int timeout_ms) {
  pollfd small[4];
  std::vector<pollfd> large;
  pollfd* set = small;
  if (fds.size() > 4) {
    large.resize(fds.size());
    set = large.data();
  }
  nfds_t n = 0;
  for (int fd : fds) {
    if (fd < 0) continue;
    set[n++] = pollfd{fd, POLLIN, 0};
  }
  int r = poll(set, n, timeout_ms);
  return r > 0;
}

void release_time_slice(std::span<const int> wake_fds) {
  wait_readable(wake_fds, kTimeSliceMs);
}

}  // namespace wn::platform
