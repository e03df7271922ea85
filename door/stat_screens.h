#pragma once
// The caller's statistics on one of the full-screen designs.

namespace wn {
struct Door;

void stats_prompt(Door& d);

}  // namespace wn
