#pragma once
// The sysop's status line on rows 24-25 of the local screen.

#include "console/console_state.h"

namespace wn {
struct ConsoleContext;

void open_status_line(ConsoleContext& d);
void close_status_line(ConsoleContext& d);
// Redraws rows 24-25 for status page `mode`.
void draw_status_line(ConsoleContext& d, StatusMode mode);
// Redraws the sysop's status line on the page it shows (its clock and the
// current function); the conference page stays as it is, since drawing it
// again would turn to the next conferences.
void refresh_status_line(ConsoleContext& d);

}  // namespace wn
