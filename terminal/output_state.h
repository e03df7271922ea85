#pragma once
// Terminal output state: one instance for the whole door run.

#include <array>
#include <cstdint>
#include <string>

#include "terminal/ansi_console.h"

namespace wn {

// line_count: below kLineStopped the lines sent since the last page break;
// the caller's answers and Ctrl-K move it into the ranges named here.
inline constexpr int16_t kLineNonStop = -30000;   // never pauses (NS)
inline constexpr int16_t kLineNoPaging = -10000;  // the logoff's screens run through
inline constexpr int16_t kLineStopped = 1000;     // 1000..1999: the caller said stop
inline constexpr int16_t kLineStoppedLast = 1999;
inline constexpr int16_t kLineAborted = 2000;    // 2000..8000: output aborted
inline constexpr int16_t kLineRedisplay = 3000;  // above: the prompt is shown again
inline constexpr int16_t kLineAbortedLast = 8000;
inline constexpr int16_t kLineAbortPending = 9000;  // the next send_raw shows "^K"

struct OutputState {
  int16_t line_count = 0;
  std::string current_line;    // at most 255
  std::string current_colour;  // at most 30
  std::string key_stash;       // at most 255
  bool cursor_moved = false;
  // PROTRNS: the trace of translated strings, read once at start (it cannot
  // change during a call).
  bool trace_translation = false;
  // display_text's buffer, lent to one call at a time: a listing allocates
  // nothing a string. A display nested in it takes a buffer of its own.
  std::string lent;
  // The local screen's attribute at the last @X00, for @XFF.
  uint8_t remembered_attribute = 0x07;
  // The local console's ANSI interpreter.
  AnsiConsole console;
};

}  // namespace wn
