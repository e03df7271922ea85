// The sysop console's routines not built yet (chat, the shell, the node
// list, the key file, chat requests, command translation, external
// programs): these keep the door running without them, doing nothing visible.

#include "console/chat.h"
#include "console/command_translation.h"

namespace wn {

void translate_command(ConsoleContext&, const std::string&) {}
void run_external(ConsoleContext&, const std::string&) {}
void sysop_chat(ConsoleContext&) {}
void dos_shell(ConsoleContext&) {}
void node_list(ConsoleContext&) {}
void watch_chat_requests(ConsoleContext&) {}
void choose_key_file(ConsoleContext&) {}

}  // namespace wn
