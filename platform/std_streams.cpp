/*
 * Tells whether standard input is a terminal and writes text to a standard stream with unbuffered
 * write calls, carrying on after a partial write.
 */
#include "platform/std_streams.h"

#include <cerrno>

#include <unistd.h>

namespace wn::platform {

bool standard_input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

void write_standard(StdStream s, std::string_view text) {
  const int fd = fd_of(s);
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace wn::platform
