// The sysop console's routines as the door calls them. The console itself
// (status pages, chat, shell, display files, translations) is not built yet:
// these keep the door running without it, doing nothing visible.

#include "console/chat.h"
#include "console/command_translation.h"
#include "console/status_line.h"
#include "console/sysop_keys.h"

namespace wn {

void open_status_line(Door&) {}
void close_status_line(Door&) {}
void draw_status_line(Door&, int) {}
void sysop_key(Door&, uint8_t) {}
void translate_command(Door&, const std::string&) {}
void run_external(Door&, const std::string&) {}
void sysop_chat(Door&) {}
void dos_shell(Door&) {}
void node_list(Door&) {}
void watch_chat_requests(Door&) {}

}  // namespace wn
