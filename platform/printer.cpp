#include "platform/printer.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace wn::platform {
namespace {

// How long a busy printer may hold a character before it has timed out.
constexpr int kBusyTimeoutMs = 2000;

int open_printer(int number) {
  const std::string var = "LPT" + std::to_string(number);
  if (const char* named = std::getenv(var.c_str()); named && *named) {
    // A named file is the sysop's choice: it may be made.
    return ::open(named, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  }
  const std::string device = "/dev/lp" + std::to_string(number - 1);
  return ::open(device.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

Printer::~Printer() { close_all(); }

void Printer::close_all() {
  for (int& fd : fds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool Printer::print_char(int number, uint8_t ch) {
  if (number < 1 || number > kPrinters) return false;
  int& fd = fds_[static_cast<size_t>(number - 1)];
  if (fd < 0) fd = open_printer(number);
  if (fd < 0) return false;
  for (;;) {
    ssize_t n = ::write(fd, &ch, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kBusyTimeoutMs) > 0) continue;
    }
    // Timed out or failed: reopen at the next character.
    ::close(fd);
    fd = -1;
    return false;
  }
}

}  // namespace wn::platform
