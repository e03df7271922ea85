#pragma once
// The sysop presence line and the node status panel.

namespace wn {
struct Door;

void sysop_presence(Door& d);
void node_status_panel(Door& d);

}  // namespace wn
