#pragma once
// The local console's output driver: interprets the ANSI subset the door
// sends, so the sysop's screen mirrors the caller's. A pure state machine:
// bytes in, changes to the screen model out. The in-sequence state is kept
// between writes, so a sequence split across strings is still understood.

#include <array>
#include <cstdint>
#include <string_view>

#include "common/escape_reader.h"
#include "platform/video.h"

namespace wn {

// Its sequences are the console form of common/escape_reader: ESC, then
// anything up to a letter, '[' or not, with no length limit; the digits and
// ';' among them are the parameters, every other byte (a control, an ESC)
// is skipped.
struct AnsiConsole {
  static constexpr int kMaxParams = 10;
  EscapeReader reader{{.form = EscapeReader::Form::console}};
  // The sequence acted on: its first ten parameters, each in 8 bits (a
  // number wraps at 256), 1 where none was given.
  std::array<uint8_t, kMaxParams> params{};
  int count = 0;         // parameters given, a ';' at the end adding none
  int saved_column = 1;  // ESC [s / ESC [u
  int saved_row = 1;
  bool monochrome = false;
  bool in_sequence() const { return reader.in_sequence(); }
};

// Writes bytes to the screen. Sets cursor_moved on every cursor move made
// by a sequence (A B C D H f u).
void ansi_console_write(AnsiConsole& con, platform::Screen& screen, std::string_view bytes,
                        bool& cursor_moved);

}  // namespace wn
