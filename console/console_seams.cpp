// The sysop console's routines as the door calls them. The console itself
// (status pages, chat, shell, display files, translations) is not built yet:
// these keep the door running without it, doing nothing visible.

#include "console/chat.h"
#include "console/command_translation.h"

namespace wn {

void translate_command(Door&, const std::string&) {}
void run_external(Door&, const std::string&) {}
void sysop_chat(Door&) {}
void dos_shell(Door&) {}
void node_list(Door&) {}
void watch_chat_requests(Door&) {}
void choose_key_file(Door&) {}

}  // namespace wn
