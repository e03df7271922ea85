#pragma once
// $DOOR.CMD: a command line left in the system directory by a program run
// from the door, taken as the caller's next typed line.

namespace wn {
struct TerminalContext;

// command_buffer := the file's first line (at most 254), then the file is
// deleted; empty when there is no file.
void read_command_file(TerminalContext& d);

}  // namespace wn
