// Which descriptors reach the caller's line as COMDEV names it, so that
// nothing meant for the sysop is written there.

#include "platform/caller_line.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "tests/support/virtual_caller.h"

namespace wn::platform {
namespace {

using test::VirtualCaller;

TEST(CallerLine, WhatReachesTheLine) {
  VirtualCaller socket;
  VirtualCaller pty(VirtualCaller::Kind::pty);
  const int copy = dup(socket.door_fd());
  const int elsewhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const std::string fd_line = "fd:" + std::to_string(socket.door_fd());
  struct Case {
    std::string comdev;
    int fd;
    bool reaches;
  } cases[] = {
      {fd_line, socket.door_fd(), true},
      {fd_line, copy, true},  // another descriptor of the same socket
      {fd_line, elsewhere, false},
      {fd_line, pty.door_fd(), false},
      {pty.comdev(), pty.door_fd(), true},  // the device at the path
      {pty.comdev(), copy, false},
      {"fd:999", elsewhere, false},  // nothing open there
  };
  for (const Case& c : cases)
    EXPECT_EQ(reaches_line(c.fd, c.comdev), c.reaches) << c.comdev << " " << c.fd;
  // The test's own session does not own the pty.
  EXPECT_FALSE(is_controlling_terminal(pty.door_fd()));
  EXPECT_FALSE(controlling_terminal_is_line(pty.comdev()));
  EXPECT_EQ(handed_line_fds("stdio"), (std::vector<int>{0, 1}));
  EXPECT_TRUE(handed_line_fds(pty.comdev()).empty());
  close(copy);
  close(elsewhere);
}

}  // namespace
}  // namespace wn::platform
