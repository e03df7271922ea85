#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace wn::platform {
namespace {

namespace fs = std::filesystem;

// What stands at a name and how the open takes it: a FIFO nobody writes
// must not block the open (the test would hang), a device or a socket is
// refused, the null device and a file are kept; the refusal's words say the
// kind.
TEST(RegularFile, WhatIsNotAFileIsRefusedAndNothingBlocks) {
  std::string root = (fs::temp_directory_path() / "regfile-XXXXXX").string();
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  const std::string file = root + "/file", fifo = root + "/fifo", sock = root + "/sock";
  {
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  struct Case {
    std::string path;
    int flags;
    bool kept;
    int err;
    const char* kind;
  } cases[] = {
      {file, O_RDONLY, true, 0, ""},
      {file, O_RDWR | O_APPEND, true, 0, ""},
      {"/dev/null", O_RDONLY, true, 0, ""},
      {fifo, O_RDONLY, false, EACCES, "a FIFO (named pipe)"},
      {fifo, O_RDWR | O_CREAT | O_TRUNC, false, EACCES, "a FIFO (named pipe)"},
      {"/dev/zero", O_RDONLY, false, EACCES, "a device"},
      {"/dev/full", O_RDWR | O_CREAT | O_TRUNC, true, 0, "a device"},
      {sock, O_RDONLY, false, 0, "a socket"},  // a socket does not open at all
      {root, O_RDONLY, false, EISDIR, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.flags));
    errno = 0;
    const auto before = std::chrono::steady_clock::now();
    const int fd = open_regular(c.path.c_str(), c.flags, 0600);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_EQ(fd >= 0, c.kept);
    if (fd >= 0) {
      EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // taken off again
      close(fd);
    } else if (c.err != 0) {
      EXPECT_EQ(errno, c.err);
    }
    struct stat st {};
    ASSERT_EQ(stat(c.path.c_str(), &st), 0);
    EXPECT_EQ(not_a_file_kind(st), c.kind);
  }
  close(s);
  fs::remove_all(root);
}

}  // namespace
}  // namespace wn::platform
