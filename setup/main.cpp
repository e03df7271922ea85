// wallset: the sysop's setup program. It asks its questions at the console
// (or reads the answers from standard input when that is not a terminal)
// and writes the door's configuration record. No arguments.

#include <iostream>
#include <memory>

#include "platform/std_streams.h"
#include "setup/dialogue.h"
#include "setup/setup_state.h"
#include "util/process_exit.h"

int main() {
  auto s = std::make_unique<wn::setup::Setup>();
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
  s->screen.paint();
  s->screen.detach();
  std::cout.flush();
  if (!s->stop_message.empty()) std::cerr << s->stop_message << '\n';
  return code;
}
