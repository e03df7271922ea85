#pragma once
// What the door's user may do with a file, asked without opening it: for a
// setup check that must write, lock and open nothing.

#include <string>

namespace wn::platform {

bool is_directory(const std::string& path);

// The door's user may write the file (it exists, and has a write bit).
bool may_write(const std::string& path);

// How lines would be added to a file opened for appending (created when
// missing).
enum class AppendAccess { append, create, denied };
AppendAccess append_access(const std::string& path);

// Who may write `path` (a file, or for one that is not there its directory)
// and what lets the door's user do it, in words for the sysop: the owner,
// group and mode, the user the door runs as, and the chown, chgrp or chmod
// to run, e.g. "owned by root:root (mode 0644), the door runs as bbs (group
// bbs): chown bbs /srv/bbs/DOOR/WALLNOTE.DAT, or chgrp bbs ... and chmod g+w
// ...". Empty when neither the path nor its directory is there.
std::string write_advice(const std::string& path);

// The file is there (a regular file) but the door's user may not both read
// and write it.
bool exists_but_closed(const std::string& path);

// What the path named as the caller's line is: a character device the
// door's user may read and write, or what it is not.
enum class DeviceFault { none, missing, not_a_device, not_permitted };
DeviceFault line_device_fault(const std::string& path);

}  // namespace wn::platform
