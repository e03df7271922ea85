#include "platform/cached_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/network_mount.h"
#include "platform/regular_file.h"

namespace wn::platform {

void drop_cached_pages(const std::string& path) {
  if (!on_shared_storage(path)) return;
  // Opened as a file, so that a FIFO at the name cannot hold the door here.
  const int fd = open_regular(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // The pages are the file's, not the descriptor's: the door's own open
  // that follows reads what the file system holds now.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

}  // namespace wn::platform
