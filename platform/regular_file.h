#pragma once
// Opening a file the door reads or writes as a file, never as something else
// at its name: a FIFO blocks its opener until the other end comes, a device
// or a socket hands over bytes that are not the file's. One helper for every
// such open, so the call and the setup check refuse the same things.

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace wn::platform {

// open(2) of `path` that neither blocks nor reads what is not a regular file:
// the open itself does not wait (O_NONBLOCK, taken off again afterwards), and
// what it opened is kept only when it is a regular file, the null device
// (empty to read, takes every write) or, opened to be written (O_CREAT or
// O_APPEND), a memory device such as /dev/full. Anything else is closed again: -1 with
// errno EISDIR for a directory, EACCES for a FIFO, a device or a socket.
// Safe in a signal handler.
int open_regular(const char* path, int flags, mode_t mode = 0);

// The second half of open_regular, for an open made another way with
// O_NONBLOCK added to `flags` (the flags asked for, without it): `fd` when it
// is a regular file or the null device, else closed and -1 with errno as
// above. -1 in is -1 out, errno untouched.
int keep_regular(int fd, int flags);

// Something is at `path` (through links) and it is neither a regular file
// nor the null device: what open_regular refuses.
bool is_not_a_file(const std::string& path);

// How the sysop is told what stands at a name instead of a file ("a FIFO
// (named pipe)", "a device", "a socket"); empty for a regular file, the null
// device and a directory (which has words of its own).
std::string not_a_file_kind(const struct stat& st);

}  // namespace wn::platform
