#pragma once
// Bringing the door up from its command line, and the one way out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wn {
struct SessionContext;

// The SYSOP_SCREEN setting: "none" (any case) says the terminal the door
// runs on is no one's (a host that starts every door on a terminal nobody
// watches): no sysop's screen is drawn there and a stop does not pause.
// Unset is the controlling terminal as ever; nothing for another value.
std::optional<bool> sysop_screen_setting(std::string_view setting);
bool sysop_screen_wanted();

// `args` are the command-line words after the program's own name.
void door_init(SessionContext& d, const std::vector<std::string>& args);
void door_start(SessionContext& d, const std::vector<std::string>& args);
// Never returns: throws ProcessExit{0}.
[[noreturn]] void door_exit(SessionContext& d);

}  // namespace wn
