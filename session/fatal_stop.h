#pragma once
// The door's one way to die.
//
// Every condition the door cannot go on from ends here: a record in
// "$door.err", a log line, the caller told, the port released, a pause the
// sysop can cut short, and exit code 99 (thrown as ProcessExit for main).

#include <string_view>

#include "session/session_context.h"

namespace wn {

// Expands the message's macros (255 at most), writes the error record, tells
// sysop and caller, releases the port, closes the capture, pauses, then
// throws ProcessExit{99}.
[[noreturn]] void fatal_stop(SessionContext& d, std::string_view message);

// "(15 second delay) Press (Enter): " and two BELs locally, then up to 15 s
// of waiting that a key at the local keyboard ends (the key stays unread).
void pause_15_seconds(SessionContext& d);

}  // namespace wn
