/*
 * Gives the dialogue one set of calls for both ways of running: typed at a terminal or fed from a
 * script. Output goes to the screen model in either case, and text also goes to the transcript
 * when there is one. Both line readers pass their bytes through edit_key, so the same length limit
 * and erasing keys apply. Early ends leave through stop_setup, which unwinds the dialogue.
 */
#include "setup/setup_console.h"

#include <array>
#include <istream>
#include <ostream>
#include <utility>

#include "common/cp437.h"
#include "common/process_exit.h"
#include "setup/console_editor.h"
#include "setup/crunch.h"
#include "setup/font_glyphs.h"

namespace wn::setup {
namespace {

using platform::Cell;
using platform::Screen;

void echo(SetupRun& s, std::string_view text) {
  if (s.transcript) *s.transcript << cp437_to_utf8(text);
}

// Removes the last echoed character, across a wrapped row too.
void erase_last(SetupRun& s) {
  int column = s.screen.cursor_column();
  int row = s.screen.cursor_row();
  // From column 1 the character to remove is in the last column of the row above; at row 1, column
  // 1 nothing is left to erase.
  if (column > 1) {
    --column;
  } else if (row > 1) {
    column = Screen::kColumns;
    --row;
  } else {
    return;
  }
  s.screen.put_cell(column, row, Cell{' ', s.screen.attribute()});
  s.screen.move_cursor(column, row);
}

std::string read_typed_line(SetupRun& s) {
  ConsoleEditor editor;
  for (;;) {
    s.screen.paint();
    uint8_t key = s.keyboard.read_key();
    if (key == 0) {
      // A zero announces a second byte, which must be consumed here or it would be taken for a
      // typed character.
      s.keyboard.read_key();  // an extended key does nothing here
      continue;
    }
    // 255 is also a character code, so it means a lost keyboard only together with a negative
    // descriptor.
    if (key == 255 && s.keyboard.fd() < 0)
      stop_setup(s, kExitEndOfAnswers,
                 "The keyboard went away before the last answer; no file was written.");
    if (key == 3) stop_setup(s, kExitInterrupted, "Interrupted; no file was written.");
    // The editor knows only 8 and 13; unmapped, 127 and line feed would be added to the line as
    // characters.
    if (key == 127) key = kKeyBackspace;
    if (key == '\n') key = kKeyEnter;
    EditResult r = edit_key(editor, key);
    if (r.action == EditAction::kAdded) s.screen.write_char(key);
    for (size_t k = 0; k < r.erased; ++k) erase_last(s);
    if (r.action == EditAction::kEnter) break;
  }
  s.screen.write("\r\n");
  s.screen.paint();
  return editor.line;
}

// Answers from a script: CR, LF or CR LF end a line; the last line may lack
// its line end. Keys reach the same editor as at the keyboard.
std::string read_script_line(SetupRun& s) {
  if (s.transcript) s.transcript->flush();
  ConsoleEditor editor;
  for (;;) {
    int c = s.answers ? s.answers->get() : std::char_traits<char>::eof();
    if (c == std::char_traits<char>::eof()) {
      // Text before the end still counts as an answer; the next call meets the end with an empty
      // line and stops the run.
      if (editor.line.empty())
        stop_setup(s, kExitEndOfAnswers,
                   "The answers ended before the last question; no file was written.");
      break;
    }
    auto b = static_cast<uint8_t>(c);
    // A CR ends the call before its LF is read, so the flag lives in SetupRun and the next call
    // drops that LF. CR LF LF therefore gives two line ends, the second from the last LF.
    bool lf_after_cr = b == '\n' && s.after_cr;
    s.after_cr = b == '\r';
    if (lf_after_cr) continue;
    if (b == '\r' || b == '\n') break;
    // The result can be ignored: nothing is on screen yet, and the finished line is written in one
    // go below.
    edit_key(editor, b);
  }
  s.screen.write(editor.line);
  s.screen.write("\r\n");
  echo(s, editor.line);
  echo(s, "\n");
  return editor.line;
}

}  // namespace

void text_colour(SetupRun& s, int colour) {
  // With attribute 0x9F, colour 7 gives 0x10 | 0x07 = 0x17.
  s.screen.set_attribute(static_cast<uint8_t>((s.screen.attribute() & 0x70) | (colour & 0x0F)));
}

void clear_screen(SetupRun& s) { s.screen.clear_window(); }

void write_text(SetupRun& s, std::string_view text) {
  s.screen.write(text);
  echo(s, text);
}

void write_line(SetupRun& s, std::string_view text) {
  write_text(s, text);
  s.screen.write("\r\n");
  echo(s, "\n");
}

void draw_picture(SetupRun& s, std::span<const uint8_t> picture, int line_ends) {
  // The screen is copied in first because a picture may skip cells; without the copy those would
  // come back as zero bytes.
  std::array<uint8_t, Screen::kColumns * Screen::kRows * 2> video{};
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      size_t at = static_cast<size_t>(((row - 1) * Screen::kColumns + column - 1) * 2);
      Cell c = s.screen.cell(column, row);
      video[at] = c.ch;
      video[at + 1] = c.attr;
    }
  }
  uncrunch_screen(picture, video, 0, picture.size());
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      size_t at = static_cast<size_t>(((row - 1) * Screen::kColumns + column - 1) * 2);
      s.screen.put_cell(column, row, Cell{video[at], video[at + 1]});
    }
  }
  for (int k = 0; k < line_ends; ++k) s.screen.write("\r\n");
}

std::string read_line(SetupRun& s) {
  return s.at_terminal ? read_typed_line(s) : read_script_line(s);
}

void load_custom_font(SetupRun& s) { s.font.load(custom_glyphs()); }

void restore_stock_font(SetupRun& s) {
  // A console keeps its own font, which may not be the stock set: put that
  // back when there is one.
  if (!s.font.restore()) s.font.load(stock_glyphs());
}

void stop_setup(SetupRun& s, int code, std::string message) {
  // Stored before the throw, since the exception carries only the code.
  s.stop_message = std::move(message);
  throw ProcessExit{code};
}

}  // namespace wn::setup
