#pragma once
// Asking the caller's terminal whether it decodes UTF-8, as BBS hosts do: a
// character written as two bytes of UTF-8 takes one column on a UTF-8
// terminal and two on a code page 437 one; the terminal reports where its
// cursor stands. A terminal that does not answer is taken as code page 437.

#include <optional>
#include <string>
#include <string_view>

namespace wn {

// From column 1: the two bytes of "é", then the cursor position request.
inline constexpr std::string_view kCharsetProbe = "\r\xC3\xA9\x1b[6n";
// Blanks whatever the probe left, even on a terminal that showed the
// request as text.
inline constexpr std::string_view kCharsetProbeErase = "\r      \r";
// How long the terminal has to answer.
inline constexpr int kCharsetProbeWaitMs = 1500;

// Finds a cursor position report (ESC "[" row ";" column "R") in `keys`,
// takes it out and returns its column; the other keys stay as they were.
std::optional<int> take_cursor_report(std::string& keys);

// The column reported after the probe: one column moved means UTF-8.
inline bool probe_shows_utf8(int column) { return column == 2; }

}  // namespace wn
