#pragma once
// The output pipeline: every character the door shows goes through here.
// The upper layers (display_*) expand macros and colour codes; the lower
// layers (send_*) pass text on unchanged; send_raw hands it to the caller,
// the capture file, the printer and the local console, and polls the local
// keyboard between strings.

#include <cstdint>
#include <string>
#include <string_view>

namespace wn {
struct Door;

// translate_text, expand_macros, send_raw.
void display_text(Door& d, std::string_view text);
// display_text, then new_line.
void display_line(Door& d, std::string_view text);
// translate_text, then send_raw; macros and colour codes pass unchanged.
void send_text(Door& d, std::string_view text);
// send_text, then new_line.
void send_line(Door& d, std::string_view text);
// The bottom layer; text is cut at 255 characters.
void send_raw(Door& d, std::string_view text);
void send_char(Door& d, char c);
// BEL.
void beep(Door& d);
void send_spaces(Door& d, uint8_t count);
void send_space(Door& d);
// Waits for the transmit backlog, checks the carrier, sends CR LF and
// counts the line in line_count.
void new_line(Door& d);
// Blanks the line of a just-answered prompt (extra: length beyond the
// prompt, e.g. the answer's).
void erase_input_line(Door& d, int16_t extra);
// ESC [ row ; column f. Sent whether or not the caller has graphics: test
// graphics_on first. Both values are taken as 8-bit.
void position_cursor(Door& d, int column, int row);
// ESC [2J, whatever the caller's terminal.
void clear_screen(Door& d);
// ESC [K, whatever the caller's terminal.
void clear_to_eol(Door& d);
// Moves only the local console's cursor; nothing reaches the caller and
// cursor_moved stays as it is.
void place_local_cursor(Door& d, int column, int row);
// Traces longer strings when PROTRNS is on; changes no text.
void translate_text(Door& d, std::string& text);
// Ctrl-K: discards queued output and typed-ahead keys; line_count := 9000.
void abort_output(Door& d);

// Text for the local screen only (reports, warnings, the sysop's prompts),
// through the local console's ANSI interpreter, shown whatever `display`
// says. Never reaches the caller.
void write_local(Door& d, std::string_view text);
// write_local of text, then CR LF.
void write_local_line(Door& d, std::string_view text);

}  // namespace wn
