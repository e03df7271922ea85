#pragma once
// Sysop chat, the DOS shell, the node list and chat requests from other nodes.

namespace wn {
struct Door;

void sysop_chat(Door& d);
void dos_shell(Door& d);
void node_list(Door& d);
void watch_chat_requests(Door& d);

}  // namespace wn
