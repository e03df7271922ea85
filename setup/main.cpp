// wallset: the sysop's setup program. It asks its questions at the console
// (or reads the answers from standard input when that is not a terminal)
// and writes the door's configuration record. No arguments (but --help and
// --version, for whoever runs it by hand).

#include <iostream>
#include <memory>
#include <string_view>

#include "common/cp437.h"
#include "common/process_exit.h"
#include "common/version.h"
#include "platform/std_streams.h"
#include "setup/dialogue.h"
#include "setup/setup_state.h"

namespace {

constexpr const char* kHelp =
    "Usage: wallset\n"
    "       wallset < ANSWERS\n"
    "       wallset --help | --version\n"
    "\n"
    "Asks the door's setup questions one by one and, after the last answer, writes\n"
    "the configuration record (WALLNOTE.CNF, 1568 bytes) under the name given to\n"
    "the first question. Run it in the door's directory. At a terminal it shows\n"
    "its screens and reads the keys (Backspace, Esc clears the line, Ctrl-C stops\n"
    "without writing); with standard input not a terminal it reads one answer a\n"
    "line and prints the questions and answers as plain text.\n"
    "\n"
    "Exit codes: 0 written; 106 an answer that is not a number; 3, 5 or 101 the\n"
    "file could not be written (no such directory, access denied, disk full);\n"
    "1 the answers ended early; 130 Ctrl-C. See wallset(1).\n";

// A terminal gets its own screen back when the program ends; what the last
// step drew stays in view as plain text, as it would on the console.
void leave_last_screen(const wn::platform::Screen& screen) {
  int first = 1;
  while (first < screen.cursor_row() && screen.row_trimmed(first).empty()) ++first;
  for (int row = first; row < screen.cursor_row(); ++row)
    std::cout << wn::cp437_to_utf8(screen.row_trimmed(row)) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view word = argc > 1 ? argv[1] : "";
  if (word == "--version") {
    std::cout << "wallset, the setup of " << wn::door_title() << "\n";
    return 0;
  }
  if (word == "--help") {
    std::cout << kHelp;
    return 0;
  }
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
