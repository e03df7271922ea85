#pragma once
// The sysop presence line and the node status panel.

#include <string_view>

namespace wn {
struct Door;

// The framed line with the sysop's home text (page bell "-1") or away text.
// After the home text the lower bar is not followed by a line end.
void sysop_presence(Door& d);
// Every node in use in the host's node status file, with its status in
// words and its user; nothing at all when the file cannot be opened.
void node_status_panel(Door& d);
// The words for a node status letter (at most 20 characters).
std::string_view node_status_text(char status);

}  // namespace wn
