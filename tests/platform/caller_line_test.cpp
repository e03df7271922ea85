// Which descriptors reach the caller's line as COMDEV names it, so that
// nothing meant for the sysop is written there.

#include "platform/caller_line.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// Open at the start: a handed number counts, one closed then and opened by
// the door later does not. Under a limit of open files below the numbers
// looked at, the start asks number by number and sees the same.
TEST(CallerLine, DescriptorsOpenAtTheStart) {
  for (rlim_t limit : {rlim_t{0}, rlim_t{256}}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit lim{};
      getrlimit(RLIMIT_NOFILE, &lim);
      if (limit != 0) lim.rlim_cur = limit;
      setrlimit(RLIMIT_NOFILE, &lim);
      const int handed = dup2(STDERR_FILENO, 200);
      close(201);
      note_handed_descriptors();
      const int later = dup2(STDERR_FILENO, 201);
      _exit(handed == 200 && later == 201 && descriptor_open(200) && !descriptor_open(201) &&
                    !descriptor_open(202)
                ? 0
                : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << limit;
  }
}

}  // namespace
}  // namespace wn::platform
