#pragma once
// Sysop chat, the DOS shell, the node list and chat requests from other nodes.

namespace wn {
struct ConsoleContext;

void sysop_chat(ConsoleContext& d);
void dos_shell(ConsoleContext& d);
void node_list(ConsoleContext& d);
void watch_chat_requests(ConsoleContext& d);
// Asks the sysop for a key file and opens it as d.in.key_file.
void choose_key_file(ConsoleContext& d);

}  // namespace wn
