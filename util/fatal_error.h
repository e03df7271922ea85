#pragma once
// Conditions the door cannot go on from, raised from any layer. The stop
// itself belongs to the call's session (session/fatal_stop.h); these reach it
// through the context's hook so nothing here calls upward.

#include <cstdint>
#include <string_view>

#include "util/message_params.h"
#include "util/util_context.h"

namespace wn {

// The fatal stop: never returns (exit code 99 through ProcessExit).
[[noreturn]] void fatal_error(UtilContext& d, std::string_view message);
// The same with the message's parameters.
[[noreturn]] void fatal_error(UtilContext& d, std::string_view message, const MessageArgs& args);

// Two BELs and a line end on the local screen, then fatal_error("Error: " + message).
[[noreturn]] void error_exit(UtilContext& d, std::string_view message);
// The same with the message's parameters.
[[noreturn]] void error_exit(UtilContext& d, std::string_view message, const MessageArgs& args);

// "[$5W$] Can't open: $3$" through error_exit, with the code and
// current_file_name.
// The stop's hint says why the name leads to no readable file (an unmapped
// drive names its DOSDRIVE_X setting).
[[noreturn]] void cant_open_error(UtilContext& d, uint16_t code);
// The same with the hint given.
[[noreturn]] void cant_open_error(UtilContext& d, uint16_t code, std::string_view hint);

// One line of an error report: to the capture file while it is open,
// otherwise to the local screen. Never to the caller.
void report_output(UtilContext& d, std::string_view line);

}  // namespace wn
