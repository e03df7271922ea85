#include "console/dos_shell.h"

#include "console/console_context.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "serial/serial_port.h"
#include "terminal/caller_log.h"
#include "terminal/output.h"
#include "util/fatal_error.h"

namespace wn {

void dos_shell(ConsoleContext& d) {
  auto& s = d.screen;
  // No caller key may ever reach a shell: only a terminal that is the
  // sysop's own (the screen refuses the caller's line) gets one.
  if (!s.attached()) {
    write_local_line(d, "No local terminal: no DOS shell.");
    log_line(d, "Sysop shell refused: no local terminal", false);
    return;
  }

  s.set_window(1, platform::Screen::kRows);
  s.clear_window();
  new_line(d);
  new_line(d);
  log_line(d, "Sysop exited to DOS at @SYSTIME@", true);
  drain_output(d);
  // The interpreter here is a POSIX shell, which knows "exit" but not "EXIT".
  const std::string greeting =
      "\r\nType EXIT to return to " + d.host.program_name + " (exit or Ctrl-D)\r\n";
  write_local(d, greeting);
  s.paint();

  platform::ChildProgram shell;
  shell.greeting = greeting;
  std::optional<std::string> comspec;
  if (!d.host.comspec.empty()) comspec = d.host.comspec;
  shell.argv = {platform::command_interpreter(comspec)};
  shell.terminal_fd = s.terminal_fd();
  const std::string here = platform::current_directory();
  s.suspend();
  platform::run_program(shell);
  s.resume();

  // A child cannot move the door's current directory, but the door must
  // be back where it started whatever happened.
  if (platform::current_directory() != here && !platform::change_directory(here)) {
    fatal_error(d, "Can't return to " + d.host.home_dir);
  }

  s.clear_window();
  d.out.line_count = 1;
  new_line(d);
  new_line(d);
  log_line(d, "Sysop back from DOS at @SYSTIME@", true);
  new_line(d);
  d.out.key_stash.clear();
  d.out.line_count = kLineAborted;
}

}  // namespace wn
