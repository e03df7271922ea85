#include "platform/shared_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/vfs.h>
#include <time.h>

namespace wn::platform {
namespace {

// statfs's f_type of file systems whose clients cache names.
constexpr long kRemoteTypes[] = {
    0x65735546,  // FUSE (GlusterFS, sshfs, ...)
    0x6969,      // NFS
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x517B,      // SMB
    0x00C36400,  // Ceph
    0x01021997,  // 9P
    0x6B414653,  // AFS
};

// Past a client's cache of a name (a second by default).
constexpr int kMaxLooksAgain = 100;

}  // namespace

bool names_may_be_stale(const std::string& dir) {
  struct statfs fs {};
  if (::statfs(dir.c_str(), &fs) != 0) return false;
  for (long type : kRemoteTypes)
    if (static_cast<long>(fs.f_type) == type) return true;
  return false;
}

int open_current(const std::string& path, int flags, mode_t mode) {
  for (int look = 0;; ++look) {
    const int fd = ::open(path.c_str(), flags, mode);
    if (fd >= 0 || errno != ESTALE || look == kMaxLooksAgain) return fd;
    pause_before_looking_again();
  }
}

void pause_before_looking_again() {
  const timespec pause{0, 20 * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

}  // namespace wn::platform
