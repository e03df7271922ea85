#pragma once
// The break and error hooks: the break keys do nothing, and a run-time
// error - an exception that escapes, or a fault signal - ends the door
// through the fatal stop with "Runtime error: <n> PC=SSSS:OOOO", numbered
// as the door's run-time library always numbered them.

#include <string>

#include "util/runtime_error.h"

namespace wn {
struct SessionContext;

// Called first by door_start. Also catches the host's hang-up signals
// (platform/hangup_signals), whose descriptor joins the waits' wake set.
void install_hooks(SessionContext& d);
// program_name (cut to 20 characters), and the name a fault record names.
void set_program_name(SessionContext& d, std::string name);
// Copies what a fault record names (node, caller, program, caller log) to
// where the fault handler reaches it without allocating; door_start calls
// it again once the host files are read.
void note_fault_context(SessionContext& d);

}  // namespace wn
