#pragma once
// The process's standard streams as the program found them.

#include <string_view>

namespace wn::platform {

// True when standard input is a terminal (someone types the answers), false
// when it is a pipe or a file (a script gives them).
bool standard_input_is_terminal();

enum class StdStream { input = 0, output = 1, error = 2 };
// The descriptor of a standard stream.
inline int fd_of(StdStream s) { return static_cast<int>(s); }
// Writes all of text (what the stream refuses is dropped).
void write_standard(StdStream s, std::string_view text);

}  // namespace wn::platform
