#pragma once
// A mount table handed to the setup check in place of the system's: it must
// be there and read as one (/proc/self/mountinfo's format), or the check
// would call every file local without a word.

#include <string>

namespace wn::platform {

// Why the table at `path` cannot be used, in words for the sysop; empty
// when it can (a readable file whose lines are all mount-table lines, at
// least one of them).
std::string mount_table_problem(const std::string& path);

}  // namespace wn::platform
