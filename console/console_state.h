#pragma once
// The sysop's console: status line page, chat and the sysop's switches.

namespace wn {

struct ConsoleState {
  bool chat_active = false;
  char sysop_next = ' ';
};

}  // namespace wn
