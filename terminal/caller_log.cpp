#include "terminal/caller_log.h"

#include <algorithm>
#include <string>

#include "terminal/macros.h"
#include "terminal/output.h"
#include "terminal/terminal_context.h"
#include "util/dos_file_layer.h"
#include "util/strings.h"
#include "util/text_file.h"

namespace wn {
namespace {

constexpr size_t kLogWidth = 62;

// The printer copy and the log entry of a line as it is to be written. The
// log is the host's text file of fixed lines: a control character from a
// caller's value or a damaged file's name would break it (or act on the
// sysop's screen when it is shown), so it goes in as '?'. The door's own
// texts bring none: their colours put no bytes into a log line.
void append_log(TerminalContext& d, std::string line) {
  replace_control_chars(line);
  if (d.host.door_file.printer()) {
    print_text(d, line);
    // A time-out above switched the printer off; no line end after it then.
    if (d.host.door_file.printer()) print_text(d, "\r\n");
  }
  const std::string& log = d.host.pcb.caller_log;
  if (log.empty()) return;
  // The host creates its log; an entry for a log that is not there is lost.
  // The door's own log it makes itself.
  if (!d.host.own_log && !dos_file_exists(d, log)) return;
  TextFile f;
  assign_text_file(d, f, log);
  if (open_text_append(d, f) != 0) return;
  write_text_line(d, f, pad_field(line, static_cast<int>(kLogWidth)));
  close_text(d, f);
}

}  // namespace

void write_log(TerminalContext& d, std::string_view text) {
  std::string line(text.substr(0, kMaxString));
  expand_log_macros(d, line);
  append_log(d, std::move(line));
}

void log_caller_text(TerminalContext& d, std::string_view text) {
  append_log(d, "      " + std::string(text.substr(0, 128)));
}

void log_line(TerminalContext& d, std::string_view text, bool show) {
  std::string t(text.substr(0, 128));
  if (show) display_line(d, "$WHITE$" + t);
  write_log(d, "      " + t);
}

void log_whole_line(TerminalContext& d, std::string_view text, bool show) {
  constexpr size_t kIndent = 6;
  std::string_view rest = text.substr(0, kMaxString);
  if (show) display_line(d, "$WHITE$" + std::string(rest));
  do {
    size_t take = std::min(rest.size(), kLogWidth - kIndent);
    if (take < rest.size()) {
      const size_t blank = rest.substr(0, take + 1).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank + 1;
    }
    std::string piece(rest.substr(0, take));
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    write_log(d, std::string(kIndent, ' ') + piece);
    rest.remove_prefix(take);
  } while (!rest.empty());
}

void log_line(TerminalContext& d, std::string_view text, bool show, const MessageArgs& args) {
  take_message_args(d.util.params, args);
  log_line(d, text, show);
}

void print_text(TerminalContext& d, std::string_view text) {
  int number = d.host.pcb.printer_number;
  if (number == 0) return;
  for (char c : text.substr(0, 128)) {
    if (!d.printer.print_char(number, static_cast<uint8_t>(c))) {
      d.host.door_file.set_printer(false);
      d.host.printer_echo = false;
      return;
    }
  }
}

}  // namespace wn
