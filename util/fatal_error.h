#pragma once
// The door's one way to die, and where error reports go.
//
// Every condition the door cannot go on from ends here: a record in
// "$door.err", a log line, the caller told, the port released, a pause the
// sysop can cut short, and exit code 99 (thrown as ProcessExit for main).

#include <cstdint>
#include <string_view>

#include "util/door.h"

namespace wn {

// The fatal stop. Expands the message's macros (255 at most), writes the
// error record, tells sysop and caller, releases the port, closes the
// capture, pauses, then throws ProcessExit{99}.
[[noreturn]] void fatal_error(Door& d, std::string_view message);

// Two BELs and a line end on the local screen, then fatal_error("Error: " + message).
[[noreturn]] void error_exit(Door& d, std::string_view message);

// "[code] Can't open: <current_file_name>" through error_exit; sets $3$ and $5W$.
[[noreturn]] void cant_open_error(Door& d, uint16_t code);

// "(15 second delay) Press (Enter): " and two BELs locally, then up to 15 s
// of waiting that a key at the local keyboard ends (the key stays unread).
void pause_15_seconds(Door& d);

// One line of an error report: to the capture file while it is open,
// otherwise to the local screen. Never to the caller.
void report_output(Door& d, std::string_view line);

}  // namespace wn
