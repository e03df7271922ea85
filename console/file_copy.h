#pragma once
// The file copy and move of the logoff's bookkeeping.

#include <string>

namespace wn {
struct ConsoleContext;

void copy_file(ConsoleContext& d, const std::string& source, const std::string& destination);
void move_file(ConsoleContext& d, const std::string& source, const std::string& destination);

}  // namespace wn
