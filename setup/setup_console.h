#pragma once
// The setup program's console: text in the current colour, pictures, the
// custom font and the answers, on the local screen of SetupRun.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "setup/setup_state.h"

namespace wn::setup {

// Exit code when the answers end before the dialogue does.
inline constexpr int kExitEndOfAnswers = 1;
// Exit code when the sysop breaks off with Ctrl-C.
inline constexpr int kExitInterrupted = 130;

// Foreground colour 0..15 of the PC palette; the background is kept and
// blinking switched off.
void text_colour(SetupRun& s, int colour);
// Blanks the screen in the current colours; cursor to row 1, column 1.
void clear_screen(SetupRun& s);
// Code page 437 text at the cursor.
void write_text(SetupRun& s, std::string_view text);
// The text, then the end of the line.
void write_line(SetupRun& s, std::string_view text = {});
// Draws a crunched picture at row 1, column 1 (the cursor stays where it
// is), then ends `line_ends` lines. Without a terminal none of it shows.
void draw_picture(SetupRun& s, std::span<const uint8_t> picture, int line_ends);

// One line typed with the console line editor and echoed at the cursor,
// code page 437. The end of the answers, or Ctrl-C at a terminal, stops the
// run (stop_setup).
std::string read_line(SetupRun& s);

void load_custom_font(SetupRun& s);
void restore_stock_font(SetupRun& s);

// Ends the run with `code`: `message` is shown when the screen is released.
[[noreturn]] void stop_setup(SetupRun& s, int code, std::string message);

}  // namespace wn::setup
