#include "terminal/ansi_console.h"

#include "terminal/colour.h"

#include <algorithm>

namespace wn {
namespace {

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

// The parameters of the sequence that just ended, as the console keeps them.
void take_parameters(AnsiConsole& con) {
  const EscapeReader& seq = con.reader;
  const size_t given = seq.fields() - 1 + (seq.field(seq.fields() - 1).digits ? 1 : 0);
  con.count = static_cast<int>(std::min<size_t>(given, AnsiConsole::kMaxParams));
  con.params.fill(1);
  for (int i = 0; i < con.count; ++i) {
    const EscapeReader::Field f = seq.field(static_cast<size_t>(i));
    if (f.digits) con.params[static_cast<size_t>(i)] = static_cast<uint8_t>(f.value);
  }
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

// A whole sequence at the start of `bytes` (after its ESC), read as the
// console form of the reader reads it: the digits and ';' up to the first
// letter are the parameters, every other byte is skipped. The bytes taken,
// the letter included; 0 when no letter comes before the end, and the
// reader takes the sequence byte by byte.
size_t take_whole_sequence(AnsiConsole& con, std::string_view bytes) {
  size_t fields = 1;
  bool last_has_digits = false;
  con.params.fill(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b >= '0' && b <= '9') {
      // Eight bits of the number, as the console keeps it.
      if (fields <= AnsiConsole::kMaxParams) {
        uint8_t& p = con.params[fields - 1];
        p = static_cast<uint8_t>((last_has_digits ? p * 10 : 0) + (b - '0'));
      }
      last_has_digits = true;
    } else if (b == ';') {
      ++fields;
      last_has_digits = false;
    } else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
      const size_t given = fields - 1 + (last_has_digits ? 1 : 0);
      con.count = static_cast<int>(std::min<size_t>(given, AnsiConsole::kMaxParams));
      return i + 1;
    }
  }
  return 0;
}

}  // namespace

void ansi_console_write(AnsiConsole& con, platform::Screen& screen, std::string_view bytes,
                        bool& cursor_moved) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    if (!con.in_sequence()) {
      // Plain text runs up to the next ESC.
      size_t esc = bytes.find('\x1b', i);
      size_t end = esc == std::string_view::npos ? n : esc;
      screen.write(bytes.substr(i, end - i));
      i = end;
      if (i == n) break;
      // A sequence that this text holds whole is read at once.
      if (size_t taken = take_whole_sequence(con, bytes.substr(i + 1))) {
        act(con, screen, static_cast<uint8_t>(bytes[i + taken]), cursor_moved);
        i += 1 + taken;
        continue;
      }
      con.reader.feed(static_cast<uint8_t>(bytes[i++]));
      continue;
    }
    if (con.reader.feed(static_cast<uint8_t>(bytes[i++])) == EscapeReader::Event::csi) {
      take_parameters(con);
      act(con, screen, con.reader.final_byte(), cursor_moved);
    }
  }
}

}  // namespace wn
