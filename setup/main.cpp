// wallset: the sysop's setup program. It asks its questions at the console
// (or reads the answers from standard input when that is not a terminal)
// and writes the door's configuration record; --show prints one as text.

#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "common/process_exit.h"
#include "common/version.h"
#include "platform/std_streams.h"
#include "setup/config_file.h"
#include "setup/dialogue.h"
#include "setup/record_text.h"
#include "setup/setup_state.h"

namespace {

constexpr const char* kUsage =
    "Usage: wallset\n"
    "       wallset < ANSWERS\n"
    "       wallset --show FILE\n"
    "       wallset --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "Asks the door's setup questions one by one and, after the last answer, writes\n"
    "the configuration record (1568 bytes) under the name given to the second\n"
    "question. The door reads WALLNOTE.CNF in its own directory, whatever the\n"
    "door's first word says: run wallset there and give that name. A record\n"
    "already there is changed, not replaced: each question shows its setting\n"
    "(now ...), and Enter keeps it. Any other file of that name is left alone\n"
    "(at a terminal it is replaced only after a yes).\n"
    "\n"
    "At a terminal it shows its screens and reads the keys (Backspace, Esc clears\n"
    "the line, Ctrl-C stops without writing), and a wrong answer is asked again;\n"
    "with standard input not a terminal it reads one answer a line, prints the\n"
    "questions and answers as plain text, and stops at a wrong answer.\n"
    "\n"
    "  --show FILE  prints a record as text: each question and its setting\n"
    "\n"
    "Exit codes: 0 written (--show: printed); 1 the answers ended early (--show:\n"
    "not a record); 2 a wrong word on the command line; 3, 5 or 101 the file\n"
    "could not be written (no such directory, access denied, disk full); 4 the\n"
    "file is not a configuration record; 106 a scripted answer not allowed;\n"
    "130 Ctrl-C. See wallset(1).\n";

constexpr int kExitUsage = 2;

// wallset --show FILE: the record as the sysop reads it.
int show(std::string_view name) {
  const wn::setup::Target t = wn::setup::look_at_target(name);
  wn::DoorConfig c;
  if (t.path.empty() || !t.exists) {
    std::cerr << "wallset: " << (t.shown.empty() ? std::string(name) : t.shown)
              << ": no such file\n";
    return 1;
  }
  if (!wn::setup::read_config_file(t.path, c)) {
    std::cerr << "wallset: " << t.shown << " is "
              << (t.other_kind.empty() ? "not readable" : t.other_kind)
              << ", not a configuration record (1568 bytes)\n";
    return 1;
  }
  std::cout << wn::setup::record_text(c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view word = argc > 1 ? argv[1] : "";
  if (argc == 2 && word == "--version") {
    std::cout << "wallset, the setup of " << wn::door_title() << "\n";
    return 0;
  }
  if (argc == 2 && word == "--help") {
    std::cout << kUsage << kHelp;
    return 0;
  }
  if (argc == 3 && word == "--show") return show(argv[2]);
  if (argc > 1) {
    std::cerr << "wallset: "
              << (word == "--show" ? "--show needs one FILE"
                                   : "unknown word '" + std::string(word) + "'")
              << "\n"
              << kUsage << "Try 'wallset --help'.\n";
    return kExitUsage;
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
    // A terminal gets its own screen back when the program ends; what the
    // last step drew stays in view as plain text, as it would on the console.
    std::cout << s->screen.plain_text(1, s->screen.cursor_row() - 1);
  }
  std::cout.flush();
  if (!s->stop_message.empty()) std::cerr << s->stop_message << '\n';
  return code;
}
