#pragma once
// The last-callers list WALLNOTE.CLL and the bulletin written from it.

namespace wn {
struct Door;

// Opens the caller list at start-up (seeding it when it is missing).
void open_caller_list(Door& d);
void show_last_callers(Door& d);

}  // namespace wn
