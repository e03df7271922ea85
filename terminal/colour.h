#pragma once
// Colours: SGR sequences, the nine named colours and the "@X" colour codes.
// Everything here is empty for callers without ANSI graphics.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wn {
struct TerminalContext;

// A PC colour number (0..7) to the ANSI one, and back: the map is its own
// inverse (blue and red, cyan and yellow trade places).
inline constexpr std::array<uint8_t, 8> kPcAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Named colour indexes of named_colour.
enum NamedColour : int {
  kDefaultColour = 0,
  kRed = 1,
  kGreen = 2,
  kYellow = 3,
  kBlue = 4,
  kMagenta = 5,
  kCyan = 6,
  kWhite = 7,
  kGray = 8,
};

// ESC [ params m when graphics_on, else ""; stored in current_colour.
// params are cut at 30 characters.
std::string colour_sequence(TerminalContext& d, std::string_view params);
// colour_sequence of a named colour (index 0..8; others give "").
std::string named_colour(TerminalContext& d, int index);
// send_raw of named_colour 0.
void send_default_colour(TerminalContext& d);
// A four-character code "@X" b f to its SGR sequence. @X00 remembers the
// local screen's attribute and gives ""; @XFF brings that attribute back.
std::string colour_code_sequence(TerminalContext& d, std::string_view code);
// A digit of an "@X" colour code: 0..9 or A..F (upper case only).
bool is_colour_code_digit(char c);
// The quick form for a caller with graphics and a text of nothing but
// well-formed codes (not @X00 or @XFF; no "$", at most ten, the result
// within 255): the same text and current_colour as expand_macros gives,
// in one pass. False, with s untouched, for any other text.
bool convert_plain_colour_codes(TerminalContext& d, std::string& s);

}  // namespace wn
