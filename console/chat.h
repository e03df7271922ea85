#pragma once
// The sysop's keyboard chat with the caller (F10).

namespace wn {
struct ConsoleContext;

// Both sides type into one conversation: the caller's keys in white, the
// sysop's in green. The sysop's ESC or the end of the call ends it.
void sysop_chat(ConsoleContext& d);

}  // namespace wn
