#pragma once
// The last-callers list WALLNOTE.CLL and the bulletin written from it.

#include <string_view>

namespace wn {
struct Door;

inline constexpr std::string_view kCallerListFileName = "WALLNOTE.CLL";

// Reads WALLNOTE.CLL at start-up, or builds a first list with one seeded
// caller when there is none yet. A file shorter than its 1280 bytes (but
// not empty) is the run-time I/O error stop.
void open_caller_list(Door& d);
// Shows the list (and writes it as the bulletin when asked), then enters
// this caller at its top and saves it.
void show_and_update_last_callers(Door& d);

}  // namespace wn
