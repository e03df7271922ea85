#pragma once
// The sysop console's slice, and the console's answers to the hooks the
// input and output layers call.

#include "console/console_state.h"
#include "terminal/terminal_context.h"

namespace wn {

struct ConsoleContext : TerminalContext {
  using TerminalContext::TerminalContext;
  ConsoleState console;

  void on_sysop_key(uint8_t scan) override;
  void on_status_tick() override;
  void on_input_idle() override;
  void on_translate(const std::string& file_name) override;
  void on_help(std::string_view file_name) override;
};

}  // namespace wn
