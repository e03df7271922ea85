#pragma once
// Names on storage that other machines change. A network or FUSE client
// keeps what it last heard of a name (which file it stands for, its size
// and times) for a while, so after another machine has renamed a new file
// over it, a look here may for a moment still find the old file, or find
// it gone (ESTALE), until the cache lets go; and a file opened a moment
// before may be gone by its first read (some clients send the open with
// it). These look again within one deadline (kLookAgainMs, as the shared
// files' lock does: platform/atomic_file.h); on a local file system they
// cost nothing.

#include <functional>
#include <string>

#include <sys/types.h>

namespace wn::platform {

// How long in all a node looks again at a name for a cache's sake.
constexpr int kLookAgainMs = 3000;

// open(2) of a host path, but a name that still leads to a file another
// machine removed (ESTALE) is looked up again. -1 with errno set.
int open_current(const std::string& path, int flags, mode_t mode = 0);

// Reads a file that other nodes replace whole (never changed in place):
// `read_all` is given a read function (bytes read, 0 at the end, -1 on an
// error with errno set) and runs again from the start whenever the file
// turns out replaced under it (ENOENT or ESTALE at a read: a version
// another machine removed after this one opened it). The file is opened
// without blocking and must be a plain file. 0, or the errno of the
// failure (ENOENT: no file; EINVAL: a directory, FIFO, device or socket).
// `read` stands for pread(2) (tests script it).
using ReadCall = std::function<long(int fd, char* buf, size_t n, long long offset)>;
int read_replaced_file(
    const std::string& path,
    const std::function<void(const std::function<long(char*, size_t)>&)>& read_all,
    const ReadCall& read = {});

// A short pause before looking at a replaced name again: long enough for a
// cached name to be asked for afresh, short enough that nobody waits.
void pause_before_looking_again();

}  // namespace wn::platform
