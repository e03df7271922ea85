#pragma once
// The output pipeline: every character the door shows goes through here.
// The upper layers (display_*) expand macros and colour codes; the lower
// layers (send_*) pass text on unchanged; send_raw hands it to the caller,
// the capture file, the printer and the local console, and polls the local
// keyboard between strings.

#include <cstdint>
#include <string>
#include <string_view>

#include "util/message_params.h"

namespace wn {
namespace platform {
class Screen;
}
struct TerminalContext;

// translate_text, expand_macros, send_raw.
void display_text(TerminalContext& d, std::string_view text);
// display_text of a message with parameters ($2$ .. $7L$).
void display_text(TerminalContext& d, std::string_view text, const MessageArgs& args);
// display_text for text that a caller wrote (a wallnote): its colour codes
// take effect, but macros that act or tell the board's internals are shown
// as typed (expand_caller_macros).
void display_caller_text(TerminalContext& d, std::string_view text);
// display_text, then new_line.
void display_line(TerminalContext& d, std::string_view text);
void display_line(TerminalContext& d, std::string_view text, const MessageArgs& args);
// translate_text, then send_raw; macros and colour codes pass unchanged.
void send_text(TerminalContext& d, std::string_view text);
// send_text, then new_line.
void send_line(TerminalContext& d, std::string_view text);
// The bottom layer; text is cut at 255 characters.
void send_raw(TerminalContext& d, std::string_view text);
void send_char(TerminalContext& d, char c);
// A line's pieces gathered into one send_raw, so that a listing does the
// per-string work (the caller's queue, the copies, the local screen) once a
// line. Pieces go out as display_text and send_raw would send them one by
// one: the same bytes in the same order. A piece that acts or sends on its
// own when expanded (a macro other than a plain colour code, PROTRNS's
// trace), or that send_raw treats by its first byte (CR, BEL), sends what
// was gathered first and goes through display_text or send_raw itself.
class GatheredLine {
 public:
  explicit GatheredLine(TerminalContext& d) : d_(d) {}
  GatheredLine(const GatheredLine&) = delete;
  GatheredLine& operator=(const GatheredLine&) = delete;
  // As display_text(text).
  void display(std::string_view text);
  // As send_raw(text).
  void raw(std::string_view text);
  // Sends what is gathered (nothing when empty); the line is empty again.
  void send();

 private:
  TerminalContext& d_;
  std::string text_;
  std::string piece_;  // the piece being expanded
};

// BEL.
void beep(TerminalContext& d);
void send_spaces(TerminalContext& d, uint8_t count);
void send_space(TerminalContext& d);
// Waits for the transmit backlog, checks the carrier, sends CR LF and
// counts the line in line_count.
void new_line(TerminalContext& d);
// Blanks the line of a just-answered prompt (extra: length beyond the
// prompt, e.g. the answer's).
void erase_input_line(TerminalContext& d, int16_t extra);
// ESC [ row ; column f. Sent whether or not the caller has graphics: test
// graphics_on first. Both values are taken as 8-bit.
void position_cursor(TerminalContext& d, int column, int row);
// ESC [2J, whatever the caller's terminal.
void clear_screen(TerminalContext& d);
// ESC [K, whatever the caller's terminal.
void clear_to_eol(TerminalContext& d);
// Moves only the local console's cursor; nothing reaches the caller and
// cursor_moved stays as it is.
void place_local_cursor(platform::Screen& screen, int column, int row);
// Traces longer strings when PROTRNS was on at start (read_debug_switch);
// changes no text.
void translate_text(TerminalContext& d, std::string& text);
// Ctrl-K: discards queued output and typed-ahead keys; line_count := 9000.
void abort_output(TerminalContext& d);

// Text for the local screen only (reports, warnings, the sysop's prompts),
// through the local console's ANSI interpreter, shown whatever `display`
// says. Never reaches the caller.
void write_local(TerminalContext& d, std::string_view text);
// write_local of text, then CR LF.
void write_local_line(TerminalContext& d, std::string_view text);

}  // namespace wn
