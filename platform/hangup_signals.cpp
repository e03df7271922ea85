#include "platform/hangup_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace wn::platform {
namespace {

volatile sig_atomic_t g_signalled = 0;
int g_wake[2] = {-1, -1};

void on_hangup(int) {
  const int saved = errno;
  g_signalled = 1;
  if (g_wake[1] >= 0) {
    const char byte = 1;
    // A full pipe is already readable: a lost byte loses nothing.
    [[maybe_unused]] ssize_t ignored = ::write(g_wake[1], &byte, 1);
  }
  errno = saved;
}

}  // namespace

void catch_hangup_signals() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;

  struct sigaction sa {};
  sa.sa_handler = on_hangup;
  sigemptyset(&sa.sa_mask);
  // Calls under way go on (a file write is finished, not cut short); a
  // poll returns early all the same, and the wake descriptor covers a
  // signal that comes just before one starts.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool hangup_signalled() {
  if (!g_signalled) return false;
  char buf[64];
  while (g_wake[0] >= 0 && ::read(g_wake[0], buf, sizeof buf) > 0) {
  }
  return true;
}

int hangup_wake_fd() { return g_wake[0]; }

}  // namespace wn::platform
