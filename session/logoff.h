#pragma once
// What the host would do when a caller leaves the system from the door:
// the logoff bookkeeping and log lines, the scheduled event, the hang-up
// and, when asked, taking the modem off-hook.

#include <cstdint>
#include <string>

namespace wn {
struct SessionContext;

// The caller's statistics, the logoff screen and lines, the event run,
// ENDPCB; nothing at all when PCB-G is set.
void log_off_caller(SessionContext& d);
// "Minutes Used: n" and the "... Off Automatically/Abnormally" line.
void logoff_message(SessionContext& d, int16_t used);
// The caller's line runs through a modem: a serial device with modem lines.
// A socket, a pty or standard input and output has no modem to answer a
// hang-up or to take off-hook.
bool modem_on_line(SessionContext& d);
// Drains the output and lowers DTR, with the waits a modem needs (none on a
// line without one).
void drop_carrier(SessionContext& d);
// Sends the off-hook command (PCBOARD.DAT line 56) until the modem answers
// OK or stays silent; at most six attempts.
void go_off_hook(SessionContext& d);
// One line from the modem, "?" after 5 seconds without one; also echoed
// locally and kept in command_buffer.
std::string read_modem_response(SessionContext& d);

}  // namespace wn
