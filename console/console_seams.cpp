// The sysop console's routines as the door calls them. The console itself
// (status pages, chat, shell, display files, translations) is not built yet:
// these keep the door running without it, doing nothing visible.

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
