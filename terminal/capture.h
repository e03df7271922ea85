#pragma once
// The debug capture file: a record of everything sent during the call.
// While it is open, error reports go to it instead of the local screen.

#include <string_view>

namespace wn {
struct TerminalContext;

// The debugging switches, read once at start: debug_on := the environment
// variable PRODEBUG reads exactly "ON"; the trace of translated strings
// (translate_text) := PROTRNS is on.
void read_debug_switch(TerminalContext& d);
// Opens the capture file (d.host.capture_file) for appending; capture.on
// and debug_on tell whether it opened.
void open_capture(TerminalContext& d);
// Closes it when open (a failing close is ignored).
void close_capture(TerminalContext& d);
// Appends text (no line end added) while the capture file is open. A write
// that fails closes it and ends the door with run-time error 101.
void write_capture(TerminalContext& d, std::string_view text);

}  // namespace wn
