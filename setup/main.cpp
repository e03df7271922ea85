// wallset: the sysop's setup program. It asks its questions at the console
// (or reads the answers from standard input when that is not a terminal)
// and writes the door's configuration record. No arguments.

#include <iostream>
#include <memory>

#include "common/cp437.h"
#include "common/process_exit.h"
#include "platform/std_streams.h"
#include "setup/dialogue.h"
#include "setup/setup_state.h"

namespace {

// A terminal gets its own screen back when the program ends; what the last
// step drew stays in view as plain text, as it would on the console.
void leave_last_screen(const wn::platform::Screen& screen) {
  int first = 1;
  while (first < screen.cursor_row() && screen.row_trimmed(first).empty()) ++first;
  for (int row = first; row < screen.cursor_row(); ++row)
    std::cout << wn::cp437_to_utf8(screen.row_trimmed(row)) << '\n';
}

}  // namespace

int main() {
  auto s = std::make_unique<wn::setup::SetupRun>();
  if (wn::platform::standard_input_is_terminal() && s->screen.attach()) {
    s->at_terminal = true;
    s->keyboard.attach(s->screen.terminal_fd());
  } else {
    s->answers = &std::cin;
    s->transcript = &std::cout;
  }
  int code = 0;
  try {
    wn::setup::run_dialogue(*s);
  } catch (const wn::ProcessExit& e) {
    code = e.code;
  }
  if (s->at_terminal) {
    s->keyboard.attach(-1);
    s->screen.detach();
    leave_last_screen(s->screen);
  }
  std::cout.flush();
  if (!s->stop_message.empty()) std::cerr << s->stop_message << '\n';
  return code;
}
