#pragma once
// Names on storage that other machines change. A network or FUSE client
// keeps what it last heard of a name (which file it stands for, its size
// and times) for a while, so after another machine has renamed a new file
// over it, a look here may for a moment still find the old file, or find
// it gone (ESTALE), until the cache lets go. These look again, briefly;
// on a local file system they cost nothing.

#include <string>

#include <sys/types.h>

namespace wn::platform {

// Whether names in `dir` may be answered from a client's cache: the
// directory is on a network or FUSE file system.
bool names_may_be_stale(const std::string& dir);

// open(2) of a host path, but a name that still leads to a file another
// machine removed (ESTALE) is looked up again for a moment. -1 with errno
// set on a failure.
int open_current(const std::string& path, int flags, mode_t mode = 0);

// A short pause before looking at a replaced name again: long enough for a
// cached name to be asked for afresh, short enough that nobody waits.
void pause_before_looking_again();

}  // namespace wn::platform
