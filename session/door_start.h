#pragma once
// Bringing the door up from its command line, and the one way out.

#include <string>
#include <vector>

namespace wn {
struct SessionContext;

// `args` are the command-line words after the program's own name.
void door_init(SessionContext& d, const std::vector<std::string>& args);
void door_start(SessionContext& d, const std::vector<std::string>& args);
// Never returns: throws ProcessExit{0}.
[[noreturn]] void door_exit(SessionContext& d);

}  // namespace wn
