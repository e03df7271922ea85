#pragma once
// The last-callers list WALLNOTE.CLL and the bulletin written from it.

#include <string_view>

namespace wn {
struct Door;
struct UtilContext;
class CallerList;

inline constexpr std::string_view kCallerListFileName = "WALLNOTE.CLL";

// WALLNOTE.CLL read whole as a call reads it, by the call and the setup
// check alike: true with the list in `list`; false when there is none yet
// (missing, or empty: no run has saved into it). A file that is there and is
// not a list (shorter than its 1280 bytes, a directory, a FIFO) is the
// run-time error stop that names it and says what to do.
bool read_caller_list(UtilContext& d, CallerList& list);
// Reads WALLNOTE.CLL at start-up, or builds a first list with one seeded
// caller when there is none yet.
void open_caller_list(Door& d);
// Shows the list (and writes it as the bulletin when asked), then enters
// this caller at its top and saves it.
void show_and_update_last_callers(Door& d);

}  // namespace wn
