#include "platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace wn::platform {
namespace {

bool is_null_device(const struct stat& st) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 3;
}

// A memory device (/dev/full, /dev/zero) never blocks: one opened to be
// written (created or appended to, as a capture file or a log is) is kept.
bool is_memory_device_written(const struct stat& st, int flags) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && (flags & (O_CREAT | O_APPEND)) != 0;
}

}  // namespace

int open_regular(const char* path, int flags, mode_t mode) {
  return keep_regular(::open(path, flags | O_NONBLOCK, mode), flags);
}

int keep_regular(int fd, int flags) {
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 ||
      !(S_ISREG(st.st_mode) || is_null_device(st) || is_memory_device_written(st, flags))) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    ::close(fd);
    errno = err;
    return -1;
  }
  // The status flags F_SETFL sets are those the open was given, less
  // O_NONBLOCK: no need to ask for them first.
  if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags & (O_APPEND | O_DIRECT | O_NOATIME));
  return fd;
}

bool is_not_a_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !is_null_device(st);
}

std::string not_a_file_kind(const struct stat& st) {
  if (S_ISFIFO(st.st_mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if ((S_ISCHR(st.st_mode) && !is_null_device(st)) || S_ISBLK(st.st_mode)) return "a device";
  return {};
}

}  // namespace wn::platform
