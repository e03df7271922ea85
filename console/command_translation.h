#pragma once
// Command translation, external programs and the file copies of the logoff.

#include <string>

namespace wn {
struct Door;

void translate_command(Door& d, const std::string& file_name);
void run_external(Door& d, const std::string& command);
void copy_file(Door& d, const std::string& source, const std::string& destination);
void move_file(Door& d, const std::string& source, const std::string& destination);

}  // namespace wn
