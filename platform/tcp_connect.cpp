/*
 * Opens a TCP connection within a time limit, trying the addresses of a host in turn until one
 * answers. tcp_connect starts each attempt on a non-blocking socket and leaves the waiting to
 * finish_connect, with one deadline shared by all the attempts. tcp_address_known does the lookup
 * alone.
 */
#include "platform/tcp_connect.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/line.h"

namespace wn::platform {
namespace {

// Waits for a connection under way; true once it stands. `err` is the
// failure's errno (ETIMEDOUT when the time ran out).
bool finish_connect(int s, int64_t deadline_ms, int& err) {
  for (;;) {
    // Worked out afresh on each round, so that signals interrupting poll do not lengthen the wait.
    int64_t left = deadline_ms - monotonic_ms();
    err = ETIMEDOUT;
    if (left <= 0) return false;
    pollfd p{s, POLLOUT, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    socklen_t len = sizeof err;
    // poll also reports a failed connection as writable; SO_ERROR tells the two apart, with 0 for
    // success.
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    return err == 0;
  }
}

}  // namespace

int tcp_connect(const std::string& host, const std::string& port, int timeout_ms, int& fd,
                int& err) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port must be digits: a service name makes the lookup fail.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
    err = kUnknownHost;
    return 2;
  }
  // Starts after the lookup, whose time is therefore not counted in timeout_ms.
  const int64_t deadline = monotonic_ms() + timeout_ms;
  int result = 2;
  err = ECONNREFUSED;
  for (addrinfo* a = found; a != nullptr && result != 0; a = a->ai_next) {
    int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) {
      err = errno;
      continue;
    }
    int r;
    do {
      r = connect(s, a->ai_addr, a->ai_addrlen);
    } while (r < 0 && errno == EINTR);
    if (r != 0) err = errno;
    // Once the deadline has passed, a further address succeeds only if connect does so at once;
    // finish_connect gives up without waiting.
    if (r == 0 || (err == EINPROGRESS && finish_connect(s, deadline, err))) {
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
  // An earlier address may have left its error here.
  if (result == 0) err = 0;
  return result;
}

bool tcp_address_known(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
  freeaddrinfo(found);
  return true;
}

}  // namespace wn::platform
