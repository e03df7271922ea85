#include "console/external.h"

#include <optional>

#include "console/console_context.h"
#include "console/display_file.h"
#include "console/status_line.h"
#include "host/door_file.h"
#include "host/user_record.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "serial/serial_port.h"
#include "terminal/call_clock.h"
#include "terminal/command_file.h"
#include "terminal/macros.h"
#include "terminal/warnings.h"

namespace wn {
namespace {

// What the DOS interpreter's command line began with; it counts against
// the length limit as it did there.
constexpr std::string_view kInterpreterPrefix = "/e:1000 /c ";

}  // namespace

ShellCommand build_shell_command(ConsoleContext& d, const ExternalCommand& command) {
  const std::string& line = command.line.empty() ? command.program : command.line;
  ShellCommand out;
  // The line the length limit counts, with each word as expanded. Every
  // word is expanded once, in order, so a macro that acts (@BEEP@, @WAIT@)
  // acts once, as when the whole line is expanded.
  std::string counted;
  size_t at = 0;
  while (at < line.size()) {
    // The sysop's words are separated by blanks; the caller's words, as the
    // translation took them, by whatever blanks and control bytes come first.
    const bool sysops = at < command.program.size();
    if (line[at] == ' ' || (!sysops && static_cast<uint8_t>(line[at]) <= ' ')) {
      counted += line[at++];
      continue;
    }
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(at, end - at);
    at = end;
    std::string expanded = word;
    expand_macros(d, expanded);
    counted += expanded;
    if (!out.plain.empty()) out.plain += ' ';
    out.plain += expanded;
    if (!out.line.empty()) out.line += ' ';
    // The sysop's words stay syntax, but what a macro puts in them does not;
    // the caller's words are never syntax.
    out.line += sysops && expanded == word ? word : platform::shell_quote(expanded);
  }
  std::string checked = std::string(kInterpreterPrefix) + counted;
  check_command_length(d, checked);
  if (checked.empty()) return {};
  return out;
}

void run_external(ConsoleContext& d, const ExternalCommand& command) {
  drain_output(d);
  const ShellCommand shell = build_shell_command(d, command);
  const bool keep_port = platform::get_env("NOSAVE").has_value();
  // A drop-file host keeps its own records: none are saved for the program
  // or read back after it.
  const bool host_records = !d.host.from_drop_file();
  if (!keep_port) {
    if (host_records) {
      save_user(d);
      save_door_file(d);
    }
    close_port(d);
  }

  if (!shell.line.empty()) {
    platform::ChildProgram child;
    std::optional<std::string> comspec;
    if (!d.host.comspec.empty()) comspec = d.host.comspec;
    child.argv = {platform::command_interpreter(comspec), "-c", shell.line};
    if (keep_port && d.line.is_open()) child.keep_fds = {d.line.fd(), d.line.out_fd()};
    auto& s = d.screen;
    child.terminal_fd = s.terminal_fd();
    s.suspend();
    platform::run_program(child);
    s.resume();
  }

  if (!keep_port) {
    open_port(d);
    if (host_records) {
      check_door_file(d);
      load_user(d);
    }
  }
  d.out.line_count = 1;
  read_command_file(d);
  draw_status_line(d, StatusMode::normal);
  show_result_file(d);
}

}  // namespace wn
