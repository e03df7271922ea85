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

// What stops a terminal device from being the caller's line, in words for
// the sysop; empty when nothing does (it exists, is a character device, and
// the door's user may read and write it).
std::string device_problem(const std::string& path);

}  // namespace wn::platform
