#pragma once
// Adding a wallnote: the offer, the entry screen with its colour legend and
// its reward in call time, and writing WALLNOTE.DAT back.

namespace wn {
struct Door;

// "Would you like to add a Wallnote?": yes when the answer starts with Y;
// no for anything else, an empty line, or a call that is ending.
bool ask_add_wallnote(Door& d);

// The entry screen. The caller types up to 75 characters into the slot
// after the last held wallnote; an entry that is empty (or cut short by
// the end of the call) leaves the slot empty and is "Aborted.". True when
// there is a new wallnote.
bool enter_wallnote(Door& d);

// Once the new wallnote is on the wall: it earns entry_minutes of call
// time, the caller is told, and the log gets two lines.
void wallnote_added(Door& d);

// Writes WALLNOTE.DAT: under an exclusive lock, the file as it is now (so
// wallnotes other nodes added meanwhile stay), cut to its newest wall_size
// lines, then the new wallnote if there is one; the file is replaced whole,
// never left half-written. A failure is the run-time I/O error stop, with
// a caller-log line that a new wallnote was not saved. False when the call
// ended while another node held the lock: the same line, nothing saved.
bool save_wall(Door& d);

}  // namespace wn
