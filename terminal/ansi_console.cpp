/*
 * Splits the byte stream into plain text, which goes straight to the screen, and escape sequences,
 * which are collected in AnsiConsole until a letter ends them. That letter selects the action, and
 * the stored parameters feed it. Since all progress is in AnsiConsole, each screen needs its own
 * instance, kept from one write to the next.
 */
#include "terminal/ansi_console.h"

#include "terminal/colour.h"

#include <algorithm>

namespace wn {
namespace {

// SGR colour numbers 0..7 in ANSI order to PC colour numbers.

bool is_letter(uint8_t b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

void set_attribute(AnsiConsole& con, platform::Screen& screen) {
  // The preset values are not real parameters: without any stored, the attribute stays as it is.
  if (con.count == 0) return;
  uint8_t a = screen.attribute();
  int fg = a & 0x07, bg = (a >> 4) & 0x07;
  bool bold = (a & 0x08) != 0, blink = (a & 0x80) != 0;
  for (int i = 0; i < con.count; ++i) {
    int p = con.params[static_cast<size_t>(i)];
    if (p == 0) {
      fg = 7, bg = 0, bold = false, blink = false;
    } else if (p == 1) {
      bold = true;
    } else if (p == 5) {
      blink = true;
    } else if (p >= 30 && p <= 37) {
      fg = kPcAnsiColour[p - 30];
    } else if (p >= 40 && p <= 47) {
      bg = kPcAnsiColour[p - 40];
    }
  }
  if (con.monochrome && bg != 0) fg = 0;
  // From attribute 7, parameters 1 and 5 give 7 + 8 + 128 = 143.
  screen.set_attribute(static_cast<uint8_t>(fg + 16 * bg + (bold ? 8 : 0) + (blink ? 128 : 0)));
}

// Acts on the final letter of a sequence.
void act(AnsiConsole& con, platform::Screen& screen, uint8_t letter, bool& cursor_moved) {
  const int p1 = con.params[0], p2 = con.params[1];
  const int col = screen.cursor_column(), row = screen.cursor_row();
  const int top = screen.window_top(), bottom = screen.window_bottom();
  switch (letter) {
    // The inner min lets a cursor already above the window stay put: at row 3 with top 5, the
    // limit is 3. Inside the window, the top stops it. B mirrors this at the bottom.
    case 'A': screen.move_cursor(col, std::max(std::min(row, top), row - p1)); break;
    case 'B': screen.move_cursor(col, std::min(std::max(row, bottom), row + p1)); break;
    case 'C': screen.move_cursor(col + p1, row); break;
    case 'D': screen.move_cursor(col - p1, row); break;
    case 'H':
    case 'f':
      // Rows count from the window's top and stay inside it.
      screen.move_cursor(p2, std::clamp(top + p1 - 1, top, bottom));
      break;
    case 'J': screen.clear_window(); return;
    case 'K': screen.clear_to_eol(); return;
    case 's':
      con.saved_column = col;
      con.saved_row = row;
      return;
    case 'u': screen.move_cursor(con.saved_column, con.saved_row); break;
    case 'm': set_attribute(con, screen); return;
    default: return;
  }
  // Reached only by the cases that break; nothing here sets the flag back to false, so it gathers
  // moves over several writes.
  cursor_moved = true;
}

}  // namespace

void ansi_console_write(AnsiConsole& con, platform::Screen& screen, std::string_view bytes,
                        bool& cursor_moved) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    if (!con.in_sequence) {
      // Plain text runs up to the next ESC.
      size_t esc = bytes.find('\x1b', i);
      size_t end = esc == std::string_view::npos ? n : esc;
      screen.write(bytes.substr(i, end - i));
      i = end;
      if (i < n) {
        con.in_sequence = true;
        // Omitted parameters thus read as 1: a bare A moves up one row, and a bare H goes to the
        // window's first row, column 1.
        con.params.fill(1);
        con.count = 0;
        con.number = 0;
        con.digits = false;
        ++i;
      }
      continue;
    }
    const auto b = static_cast<uint8_t>(bytes[i++]);
    if (b >= '0' && b <= '9') {
      // The cast keeps the low 8 bits, so 300 is stored as 44.
      con.number = static_cast<uint8_t>(con.number * 10 + (b - '0'));
      con.digits = true;
    } else if (b == ';') {
      if (con.count < AnsiConsole::kMaxParams) {
        ++con.count;
        // An empty parameter takes its place but keeps the preset: ";5H" means row 1, column 5.
        if (con.digits) con.params[static_cast<size_t>(con.count - 1)] = con.number;
      }
      con.number = 0;
      con.digits = false;
    } else if (is_letter(b)) {
      // The last parameter has no semicolon after it, so it is stored here; an eleventh is dropped
      // to stay inside the array.
      if (con.digits && con.count < AnsiConsole::kMaxParams) {
        ++con.count;
        con.params[static_cast<size_t>(con.count - 1)] = con.number;
      }
      con.in_sequence = false;
      act(con, screen, b, cursor_moved);
    }
    // Anything else inside a sequence (such as '[') is skipped.
  }
}

}  // namespace wn
