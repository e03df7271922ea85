#pragma once
// Telling the caller's line from the sysop's terminal. A Linux host may start
// the door with the caller on the door's own controlling terminal (a
// pseudo-terminal handed over as standard input and output, or named by
// path); that terminal is then the caller's, and the sysop's screen, keys
// and messages must stay off it.

#include <string>
#include <string_view>
#include <vector>

namespace wn::platform {

// The device of port n when COMDEV is unset: /dev/ttyS<n-1>.
std::string default_line_device(int port_number);

// The descriptors COMDEV hands over as the caller's line: "stdio" is 0 and 1,
// "fd:N" and "telnet:N" are N; none for a device path, a connection back to
// the host or the serial default.
std::vector<int> handed_line_fds(std::string_view comdev);

// fd is a terminal and it is this process's controlling terminal, the one
// /dev/tty opens: the terminal's session is ours, or its device number is
// that of our controlling terminal. (A descriptor opened from /dev/tty
// reports the device of /dev/tty itself, never the real one.)
bool is_controlling_terminal(int fd);

// Descriptor fd is open in this process (asked without opening anything).
bool descriptor_open(int fd);

// The controlling terminal is the caller's line as COMDEV names it: a
// handed-over descriptor, or the device at its path, is that terminal.
bool controlling_terminal_is_line(std::string_view comdev);

// fd reaches the caller's line as COMDEV names it: the same open file or
// device as a handed-over descriptor, or the device at its path. With COMDEV
// unset the line is a serial device: any terminal but the controlling one
// may be it.
bool reaches_line(int fd, std::string_view comdev);

}  // namespace wn::platform
