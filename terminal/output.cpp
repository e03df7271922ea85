#include "terminal/output.h"

#include <string>

#include "serial/serial_port.h"
#include "terminal/ansi_console.h"
#include "terminal/caller_log.h"
#include "terminal/capture.h"
#include "terminal/colour.h"
#include "terminal/keys.h"
#include "terminal/macros.h"
#include "terminal/terminal_context.h"
#include "util/dates.h"
#include "util/strings.h"

namespace wn {
namespace {

// The local console, painted at once when a terminal shows it.
void console_write(TerminalContext& d, std::string_view text) {
  ansi_console_write(d.out.console, d.screen, text, d.out.cursor_moved);
  d.screen.paint();
}

// What the caller is sent, on the local console: a listing is painted at
// the terminal's pace, and whatever is left before the door next waits.
void console_stream(TerminalContext& d, std::string_view text) {
  ansi_console_write(d.out.console, d.screen, text, d.out.cursor_moved);
  d.screen.paint_soon();
}

// One look at the local keyboard between strings: the sysop's extended keys
// act now, Ctrl-K aborts, other keys wait in key_stash for get_key.
void poll_local_keyboard(TerminalContext& d) {
  if (!d.keyboard.key_glance()) return;
  const uint8_t key = d.keyboard.read_key();
  switch (key) {
    case 0: d.on_sysop_key(d.keyboard.read_key()); break;
    case 11: abort_output(d); break;
    case kKeyCallEnding: break;
    default:
      // A full stash keeps its oldest keys: they were typed first.
      if (d.out.key_stash.size() < kMaxString) d.out.key_stash += static_cast<char>(key);
  }
}

// A text to work on, in the output state's lent buffer while no other
// call has it.
class LentText {
 public:
  LentText(TerminalContext& d, std::string_view text) : d_(d) {
    s.swap(d.out.lent);
    s.assign(text.substr(0, kMaxString));
  }
  ~LentText() {
    if (s.capacity() > d_.out.lent.capacity()) d_.out.lent.swap(s);
  }
  LentText(const LentText&) = delete;
  LentText& operator=(const LentText&) = delete;
  std::string s;

 private:
  TerminalContext& d_;
};

}  // namespace

void display_text(TerminalContext& d, std::string_view text) {
  LentText t(d, text);
  translate_text(d, t.s);
  expand_macros(d, t.s);
  send_raw(d, t.s);
}

void display_text(TerminalContext& d, std::string_view text, const MessageArgs& args) {
  take_message_args(d.util.params, args);
  display_text(d, text);
}

void display_caller_text(TerminalContext& d, std::string_view text) {
  LentText t(d, text);
  translate_text(d, t.s);
  expand_caller_macros(d, t.s);
  send_raw(d, t.s);
}

void display_line(TerminalContext& d, std::string_view text) {
  display_text(d, text);
  new_line(d);
}

void display_line(TerminalContext& d, std::string_view text, const MessageArgs& args) {
  display_text(d, text, args);
  new_line(d);
}

void send_text(TerminalContext& d, std::string_view text) {
  LentText t(d, text);
  translate_text(d, t.s);
  send_raw(d, t.s);
}

void send_line(TerminalContext& d, std::string_view text) {
  send_text(d, text);
  new_line(d);
}

namespace {

// The start of send_raw: a pending abort's "^K", a look at the keyboard.
void before_sending(TerminalContext& d) {
  if (d.out.line_count > kLineAbortedLast) {
    d.out.line_count = kLineAborted;
    display_line(d, "^K");
  }
  poll_local_keyboard(d);
}

// send_raw of a text of at most 255 bytes, once before_sending is done.
void deliver(TerminalContext& d, std::string_view s) {
  if (!d.host.local_connection) send_remote(d, s);
  if (d.capture.on) write_capture(d, s);
  if (d.host.printer_echo) print_text(d, s);

  // With the caller alarm off a bell sent on its own is not sounded here.
  if (s.front() == '\a' && d.host.door_file.primary[DoorFile::kCallerAlarm] == ' ') {
    s.remove_prefix(1);
    if (s.empty()) return;
  }

  if (s.front() == '\r') {
    d.out.current_line.clear();
  } else {
    size_t room = kMaxString - std::min(kMaxString, d.out.current_line.size());
    d.out.current_line.append(s.substr(0, room));
  }

  if (d.host.door_file.primary[DoorFile::kDisplay] == '-') console_stream(d, s);
}

// The texts send_raw treats by their first byte.
bool starts_apart(std::string_view s) {
  return !s.empty() && (s.front() == '\r' || s.front() == '\a');
}

}  // namespace

void send_raw(TerminalContext& d, std::string_view text) {
  before_sending(d);
  const std::string_view s = text.substr(0, kMaxString);
  if (!s.empty()) deliver(d, s);
}

void GatheredLine::raw(std::string_view text) {
  text = text.substr(0, kMaxString);
  if (text.empty()) return;
  if (starts_apart(text) || text_.size() + text.size() > kMaxString) send();
  if (starts_apart(text)) {
    send_raw(d_, text);
    return;
  }
  text_ += text;
}

void GatheredLine::display(std::string_view text) {
  piece_.assign(text.substr(0, kMaxString));
  if ((d_.out.trace_translation && piece_.size() >= 3) || !expand_plain_macros(d_, piece_)) {
    send();
    display_text(d_, text);
    return;
  }
  raw(piece_);
}

void GatheredLine::send() {
  if (text_.empty()) return;
  send_raw(d_, text_);
  text_.clear();
}

void send_char(TerminalContext& d, char c) { send_raw(d, std::string_view(&c, 1)); }

void beep(TerminalContext& d) { send_char(d, '\a'); }

void send_spaces(TerminalContext& d, uint8_t count) {
  if (count == 0) return;
  send_raw(d, std::string(count, ' '));
}

void send_space(TerminalContext& d) { send_spaces(d, 1); }

void new_line(TerminalContext& d) {
  while (d.port.transmit.count > kTransmitBackPressure) {
    kick(d);
    if (d.port.held) {
      wait_while_held(d);
    } else {
      wait_for_output_room(d);  // woken as soon as the caller takes more
    }
  }
  check_carrier(d);
  // send_raw of "\r", then of "\n", in one piece.
  before_sending(d);
  before_sending(d);
  deliver(d, "\r\n");
  d.out.current_line = "\n";
  ++d.out.line_count;
}

void erase_input_line(TerminalContext& d, int16_t extra) {
  if (d.host.printer_echo) print_text(d, "\n");
  const auto k = static_cast<int>(d.out.current_line.size());
  if (d.host.graphics_on) {
    send_text(d, "\r\x1b[K");
  } else {
    send_char(d, '\r');
    send_spaces(d, static_cast<uint8_t>((extra + k) & 0xFF));
    send_char(d, '\r');
  }
  send_default_colour(d);
}

void position_cursor(TerminalContext& d, int column, int row) {
  std::string s = "\x1b[";
  s += std::to_string(static_cast<uint8_t>(row));
  s += ';';
  s += std::to_string(static_cast<uint8_t>(column));
  s += 'f';
  send_raw(d, s);
}

// xterm-style terminals clear without moving the cursor; the home position
// after the clear puts every terminal where ANSI-BBS ones already are. The
// local console homes on the clear itself, so the home is no placement.
void clear_screen(TerminalContext& d) {
  const bool moved = d.out.cursor_moved;
  send_raw(d, "\x1b[2J\x1b[H");
  d.out.cursor_moved = moved;
}

void clear_to_eol(TerminalContext& d) { send_raw(d, "\x1b[K"); }

void place_local_cursor(platform::Screen& screen, int column, int row) {
  screen.move_cursor(column, row);
  screen.paint();
}

void translate_text(TerminalContext& d, std::string& text) {
  if (text.size() < 3 || !d.out.trace_translation) return;
  send_raw(d, "{" + text + "}");
  new_line(d);
}

void abort_output(TerminalContext& d) {
  clear_rings(d.port);
  d.out.line_count = kLineAbortPending;
  d.out.key_stash.clear();
  d.in.command_buffer.clear();
}

void write_local(TerminalContext& d, std::string_view text) { console_write(d, text); }

void write_local_line(TerminalContext& d, std::string_view text) {
  console_write(d, text);
  console_write(d, "\r\n");
}

}  // namespace wn
