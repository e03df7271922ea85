#pragma once
// Sysop chat, the DOS shell, the node list and chat requests from other nodes.

namespace wn {
struct Door;

void sysop_chat(Door& d);
void dos_shell(Door& d);
void node_list(Door& d);
void watch_chat_requests(Door& d);
// Asks the sysop for a key file and opens it as d.in.key_file.
void choose_key_file(Door& d);

}  // namespace wn
