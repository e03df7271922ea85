#pragma once
// A connection back to a port the host listens on (hosts that start a door
// with an address to call instead of a descriptor).

#include <string>

namespace wn::platform {

// The error of a connection to a name no lookup knows.
inline constexpr int kUnknownHost = -1;

// Connects to host:port (a name or a numeric address; port in decimal),
// waiting at most timeout_ms. Returns 0 with the connected, non-blocking
// socket in fd, or the DOS error 2 (nobody there) when it cannot, with the
// system's error number in err (ETIMEDOUT when the time ran out), or
// kUnknownHost.
int tcp_connect(const std::string& host, const std::string& port, int timeout_ms, int& fd,
                int& err);

// The host name or address is one this machine can connect to (looked up,
// not connected).
bool tcp_address_known(const std::string& host, const std::string& port);

}  // namespace wn::platform
