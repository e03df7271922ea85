#pragma once
// The sysop's status line on rows 24-25 of the local screen.

namespace wn {
struct Door;

void open_status_line(Door& d);
void close_status_line(Door& d);
// Redraws rows 24-25 for status page `mode` (0..3).
void draw_status_line(Door& d, int mode);

}  // namespace wn
