#include "platform/tcp_connect.h"

#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/line.h"

namespace wn::platform {
namespace {

// Waits for a connection under way; true once it stands.
bool finish_connect(int s, int64_t deadline_ms) {
  for (;;) {
    int64_t left = deadline_ms - monotonic_ms();
    if (left <= 0) return false;
    pollfd p{s, POLLOUT, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    int err = 0;
    socklen_t len = sizeof err;
    return getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
}

}  // namespace

int tcp_connect(const std::string& host, const std::string& port, int timeout_ms, int& fd) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return 2;
  const int64_t deadline = monotonic_ms() + timeout_ms;
  int result = 2;
  for (addrinfo* a = found; a != nullptr && result != 0; a = a->ai_next) {
    int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) continue;
    int r;
    do {
      r = connect(s, a->ai_addr, a->ai_addrlen);
    } while (r < 0 && errno == EINTR);
    if (r == 0 || (errno == EINPROGRESS && finish_connect(s, deadline))) {
      // Keys and short screens go out at once; the driver batches already.
      int on = 1;
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      fd = s;
      result = 0;
    } else {
      close(s);
    }
  }
  freeaddrinfo(found);
  return result;
}

}  // namespace wn::platform
