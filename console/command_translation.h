#pragma once
// Command translation, external programs and the file copies of the logoff.

#include <string>

namespace wn {
struct ConsoleContext;

void translate_command(ConsoleContext& d, const std::string& file_name);
void run_external(ConsoleContext& d, const std::string& command);
void copy_file(ConsoleContext& d, const std::string& source, const std::string& destination);
void move_file(ConsoleContext& d, const std::string& source, const std::string& destination);

}  // namespace wn
