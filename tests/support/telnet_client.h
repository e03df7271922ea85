#pragma once
// A host's side of a loopback connection and a real telnet client on a pty
// of its own, for the tests that hand the door a socket as hosts do.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

namespace wn::test {

// A port on loopback that the test listens on, as a host does.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ADD_FAILURE() << "no listening socket";
    }
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(fd_); }
  int port() const { return port_; }
  // The next connection within the time-out, or -1. `inheritable` leaves
  // it open across exec, for a door started afterwards to take over.
  int accept_one(bool inheritable, int timeout_ms = 10'000) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) != 1) return -1;
    return accept4(fd_, nullptr, nullptr, inheritable ? 0 : SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The telnet client on a pty of its own, as a caller runs it in a terminal.
class TelnetClient {
 public:
  explicit TelnetClient(int port) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "ansi", 1);
      execlp("telnet", "telnet", "127.0.0.1", std::to_string(port).c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) ADD_FAILURE() << "forkpty";
  }
  ~TelnetClient() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The terminal's side; the caller owns it from now on.
  int take_terminal() { return std::exchange(master_, -1); }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

}  // namespace wn::test
