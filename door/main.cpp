// wallnote CONFIG_FILE SYSTEM_DIR [mode word] [LOCAL]: the door the host
// starts for one caller. (wallnote --help, wallnote --version: a word for
// whoever runs it by hand.)

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/process_exit.h"
#include "door/door.h"
#include "door/main_sequence.h"
#include "session/command_line.h"
#include "session/door_start.h"
#include "session/hooks.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (wn::answer_information_word(args, "Wallnotes Door v1.7f (10-5-92)")) return 0;
  // The door's state is large (screen model, records, rings): not on the stack.
  auto door = std::make_unique<wn::Door>();
  try {
    try {
      wn::door_init(*door, args);
      wn::main_sequence(*door, args);
    } catch (const wn::ProcessExit&) {
      throw;
    } catch (...) {
      // Anything else that escapes is a run-time error: the fatal stop.
      wn::runtime_error_exit(*door, wn::runtime_error_code(std::current_exception()));
    }
  } catch (const wn::ProcessExit& exit) {
    return exit.code;
  }
}
