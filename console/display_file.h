#pragma once
// Display files with their security, graphics and language variants.

#include <string>

namespace wn {
struct Door;

void display_file(Door& d, const std::string& name, int mode);
void show_named_file(Door& d, const std::string& name);
void show_help_file(Door& d, const std::string& name);
void show_result_file(Door& d);

}  // namespace wn
