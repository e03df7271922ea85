#pragma once
// The sysop's key file (Alt-I): a file whose characters are fed in as keys.

#include <string>

namespace wn {
struct ConsoleContext;

// Asks the sysop for a file name and opens the file as d.in.key_file. The
// question is the sysop's alone: it is shown on the local screen and the
// answer is read from the local keyboard, never from the caller's line.
void choose_key_file(ConsoleContext& d);

}  // namespace wn
