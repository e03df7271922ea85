#pragma once
// The caller's statistics on one of the full-screen designs.

namespace wn {
struct Door;

// Offers the stat screen ("A" skips it), then tells which conference the
// caller is in.
void stats_prompt(Door& d);
// The chosen design (stats_design) for a caller with ANSI graphics, then
// the closing prompt; nothing at all for a caller without graphics.
void show_stat_screen(Door& d);

}  // namespace wn
