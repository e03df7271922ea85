#pragma once
// What the door does for one caller, start to end: one straight sequence
// of screens, each switched by the configuration record and the caller's
// security level, and the one way back to the host.

#include <string>
#include <vector>

namespace wn {
struct Door;

// door_start with the command-line words (after the program's name), the
// screens in their fixed order, end_door. Never returns.
[[noreturn]] void main_sequence(Door& d, const std::vector<std::string>& args);

// "Good morning/afternoon/evening, " and the caller's name.
void greet_caller(Door& d);
// The question put to unvalidated users; returns only when they go on.
void unvalidated_prompt(Door& d);
// "Press [Enter]:"; whatever is typed is discarded.
void pause_prompt(Door& d);
// door_exit: saves the host's files (hanging up first when the call is
// ending) and ends the process with exit code 0.
[[noreturn]] void end_door(Door& d);

}  // namespace wn
