#pragma once
// The sysop's list of what every node of the system is doing (Alt-M).

#include <string_view>

namespace wn {
struct ConsoleContext;

void node_list(ConsoleContext& d);
// The list's text for a node's status letter.
std::string_view node_list_text(char status);

}  // namespace wn
