// wallnote CONFIG_FILE SYSTEM_DIR [mode word] [LOCAL]: the door the host
// starts for one caller. (wallnote --help, wallnote --version: a word for
// whoever runs it by hand; wallnote --check ...: the setup checked.)

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/process_exit.h"
#include "common/version.h"
#include "door/door.h"
#include "door/main_sequence.h"
#include "door/setup_check.h"
#include "platform/environment.h"
#include "session/command_line.h"
#include "session/door_start.h"
#include "session/hooks.h"

namespace {

int run_door(wn::Door& door, const std::vector<std::string>& args) {
  try {
    try {
      wn::door_init(door, args);
      wn::main_sequence(door, args);
    } catch (const wn::ProcessExit&) {
      throw;
    } catch (...) {
      // Anything else that escapes is a run-time error: the fatal stop.
      wn::runtime_error_exit(door, wn::runtime_error_code(std::current_exception()));
    }
  } catch (const wn::ProcessExit& exit) {
    return exit.code;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (wn::answer_information_word(args, wn::door_title())) return 0;
  if (!args.empty() && args[0] == "--check") return wn::check_setup(args);
  // The door's state is large (screen model, records, rings): not on the stack.
  auto door = std::make_unique<wn::Door>();
  // Headless, nothing shows or reads the local screen's cells: they are
  // kept only once a terminal shows them.
  door->screen.keep_picture(false);
  const int code = run_door(*door, args);
  // Why it stopped, for whoever started it, once the sysop's screen has let
  // go of the terminal; never onto the caller's line.
  const std::string report = std::move(door->util.stop_report);
  // The caller's line as COMDEV names it, or as the drop file did.
  const std::string comdev = door->host.line_choice.empty()
                                 ? wn::platform::get_env("COMDEV").value_or("")
                                 : door->host.line_choice;
  // A call at the console ends on the presence line and the node panel:
  // they stay on the sysop's terminal after its screen is restored.
  const std::string last_screen = door->host.local_mode && door->screen.attached()
                                      ? door->screen.plain_text(1, wn::platform::Screen::kRows)
                                      : std::string();
  door.reset();
  wn::leave_last_screen(last_screen, comdev);
  wn::tell_standard_error(report, comdev);
  return code;
}
