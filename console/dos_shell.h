#pragma once
// The sysop's shell (F5), on the sysop's own terminal only.

namespace wn {
struct ConsoleContext;

// Gives the sysop's terminal to the command interpreter until it ends,
// while the caller waits; then the door takes the terminal back and
// repaints it. Without a local terminal of its own (headless, or the
// terminal is the caller's line) it only says so.
void dos_shell(ConsoleContext& d);

}  // namespace wn
