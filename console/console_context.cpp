/*
 * Connects the input and output layers' virtual hooks to the console's routines, so those layers
 * can call them through the base class without knowing the console.
 */
#include "console/console_context.h"

#include "console/chat_requests.h"
#include "console/command_translation.h"
#include "console/display_file.h"
#include "console/status_line.h"
#include "console/sysop_keys.h"

namespace wn {

void ConsoleContext::on_sysop_key(uint8_t scan) { sysop_key(*this, scan); }
void ConsoleContext::on_status_tick() { refresh_status_line(*this); }
void ConsoleContext::on_input_idle() { watch_chat_requests(*this); }
void ConsoleContext::on_translate(const std::string& file_name) {
  translate_command(*this, file_name);
}
// The copy is needed because show_help_file takes a std::string, not a view.
void ConsoleContext::on_help(std::string_view file_name) {
  show_help_file(*this, std::string(file_name));
}

}  // namespace wn
