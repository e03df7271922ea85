#pragma once
// The local console's output driver: interprets the ANSI subset the door
// sends, so the sysop's screen mirrors the caller's. A pure state machine:
// bytes in, changes to the screen model out. The in-sequence state is kept
// between writes, so a sequence split across strings is still understood.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/video.h"

namespace wn {

struct AnsiConsole {
  static constexpr int kMaxParams = 10;
  bool in_sequence = false;
  std::array<uint8_t, kMaxParams> params{};  // preset to 1 at ESC
  int count = 0;                             // parameters stored
  uint8_t number = 0;                        // wraps at 256
  bool digits = false;                       // digits seen for the current parameter
  int saved_column = 1;                      // ESC [s / ESC [u
  int saved_row = 1;
  bool monochrome = false;
};

// Writes bytes to the screen. Sets cursor_moved on every cursor move made
// by a sequence (A B C D H f u).
void ansi_console_write(AnsiConsole& con, platform::Screen& screen, std::string_view bytes,
                        bool& cursor_moved);

}  // namespace wn
