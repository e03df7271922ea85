#pragma once
// Display files with their security, graphics and language variants.

#include <string>

namespace wn {
struct ConsoleContext;

void display_file(ConsoleContext& d, const std::string& name, int mode);
void show_named_file(ConsoleContext& d, const std::string& name);
void show_help_file(ConsoleContext& d, const std::string& name);
void show_result_file(ConsoleContext& d);

}  // namespace wn
