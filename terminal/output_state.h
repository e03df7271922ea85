#pragma once
// Terminal output state: one instance for the whole door run.

#include <array>
#include <cstdint>
#include <string>

#include "terminal/ansi_console.h"

namespace wn {

struct OutputState {
  // Lines since the last page break; -30000 non-stop, 1000..1999 stop,
  // 2000..8000 aborted, 9000 abort pending (the next send_raw shows "^K").
  int16_t line_count = 0;
  std::string current_line;    // at most 255
  std::string current_colour;  // at most 30
  std::string key_stash;       // at most 255
  bool capture_on = false;
  bool cursor_moved = false;
  // The local screen's attribute at the last @X00, for @XFF.
  uint8_t remembered_attribute = 0x07;
  // The local console's ANSI interpreter.
  AnsiConsole console;
};

}  // namespace wn
