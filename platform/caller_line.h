#pragma once
// Telling the caller's line from the sysop's terminal. A Linux host may start
// the door with the caller on the door's own controlling terminal (a
// pseudo-terminal handed over as standard input and output, or named by
// path); that terminal is then the caller's, and the sysop's screen, keys
// and messages must stay off it.

#include <string>
#include <string_view>
#include <vector>

#include "common/line_choice.h"

namespace wn::platform {
// The descriptors COMDEV hands over as the caller's line: "stdio" is 0 and 1,
// "fd:N" and "telnet:N" are N; none for a device path, a connection back to
// the host or the serial default.
std::vector<int> handed_line_fds(std::string_view comdev);

// fd is a terminal and it is this process's controlling terminal, the one
// /dev/tty opens: the terminal's session is ours, or its device number is
// that of our controlling terminal. (A descriptor opened from /dev/tty
// reports the device of /dev/tty itself, never the real one.)
bool is_controlling_terminal(int fd);

// Takes note of the descriptors open as the program starts, before it opens
// any of its own: those are the ones the host handed over. Called first
// thing in main.
void note_handed_descriptors();

// Descriptor fd is open in this process (asked without opening anything)
// and, once note_handed_descriptors has run, was open at the start: a number
// the door took for a file or pipe of its own is not the host's.
bool descriptor_open(int fd);

// The first descriptor a line handed over by number uses ("stdio": 0 and 1;
// "fd:N", "telnet:N": N) that is not open (descriptor_open); -1 when all
// are, or when the line is not handed over by number.
int missing_handed_descriptor(const LineChoice& choice);

// The controlling terminal is the caller's line as COMDEV names it: a
// handed-over descriptor, or the device at its path, is that terminal.
bool controlling_terminal_is_line(std::string_view comdev);

// fd reaches the caller's line as COMDEV names it: the same open file or
// device as a handed-over descriptor, or the device at its path. With COMDEV
// unset the line is a serial device: any terminal but the controlling one
// may be it.
bool reaches_line(int fd, std::string_view comdev);

}  // namespace wn::platform
