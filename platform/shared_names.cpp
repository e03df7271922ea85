/*
 * Opens and reads files whose names may for a moment lead to a removed file, trying again until a
 * deadline passes. read_replaced_file opens through open_current, lends the descriptor to the
 * caller's read_all as a read function, and starts over with a new descriptor when a read shows
 * that the file was replaced.
 */
#include "platform/shared_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace wn::platform {
namespace {

constexpr int kPauseMs = 20;

long long now_ms() {
  // The monotonic clock keeps a change of the system time from stretching or cutting the deadline.
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

int open_current(const std::string& path, int flags, mode_t mode) {
  const long long deadline = now_ms() + kLookAgainMs;
  for (;;) {
    const int fd = ::open(path.c_str(), flags, mode);
    if (fd >= 0 || errno != ESTALE || now_ms() >= deadline) return fd;
    pause_before_looking_again();
  }
}

int read_replaced_file(
    const std::string& path,
    const std::function<void(const std::function<long(char*, size_t)>&)>& read_all,
    const ReadCall& read) {
  const long long deadline = now_ms() + kLookAgainMs;
  // On the first pass a missing file is reported at once; only after a replacement is ENOENT worth
  // another look.
  for (bool again = false;; again = true) {
    // A device is not even opened: that may do something.
    struct stat kind {};
    if (::stat(path.c_str(), &kind) == 0 && !S_ISREG(kind.st_mode)) return EINVAL;
    const int fd = open_current(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Once replaced, a name may lead nowhere for a moment too.
    if (fd < 0 && again && errno == ENOENT && now_ms() < deadline) {
      pause_before_looking_again();
      continue;
    }
    if (fd < 0) return errno;
    struct stat st {};
    // The name may have changed since the stat above, so the opened file itself is checked too.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return EINVAL;
    }
    int failed = 0;
    long long at = 0;
    // read_all may run several times and must drop what it gathered before. A replaced file reads
    // as ended, so only this function's result tells a cut-off read from a whole one.
    read_all([&](char* buf, size_t n) -> long {
      // A failure sticks: later calls in the same pass repeat the answer without touching the
      // file.
      if (failed) return failed == ENOENT || failed == ESTALE ? 0 : -1;
      for (;;) {
        const long got = read ? read(fd, buf, n, at) : ::pread(fd, buf, n, at);
        if (got >= 0) {
          at += got;
          return got;
        }
        if (errno == EINTR) continue;
        failed = errno;
        // Replaced: what was read so far is dropped and read again.
        return failed == ENOENT || failed == ESTALE ? 0 : -1;
      }
    });
    ::close(fd);
    if (failed != ENOENT && failed != ESTALE) return failed;
    if (now_ms() >= deadline) return failed;
    pause_before_looking_again();
  }
}

void pause_before_looking_again() {
  const timespec pause{0, kPauseMs * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

}  // namespace wn::platform
