#pragma once
// The process's standard streams as the program found them.

namespace wn::platform {

// True when standard input is a terminal (someone types the answers), false
// when it is a pipe or a file (a script gives them).
bool standard_input_is_terminal();

}  // namespace wn::platform
