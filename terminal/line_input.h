#pragma once
// Line editing with echo, and the caller's typed-ahead command words: one
// typed line ("Y;NS") may answer several prompts.

#include <cstdint>
#include <string>

namespace wn {
struct InputState;
struct TerminalContext;

// Edits s (its prior contents are shown and kept) up to `max` characters
// (at most 255). Without echo the caller sees dots. With auto_enter the line
// ends by itself when full. When the call ends s becomes the single
// character 227; what the caller sent before going is taken first, so a line
// whose Enter arrived is whole. True when Enter ended the line.
bool input_line(TerminalContext& d, std::string& s, int max, bool echo, bool auto_enter);
// s emptied, then input_line with echo and without auto-enter.
bool input_line_plain(TerminalContext& d, std::string& s, int max);
// A whole command line into command_buffer, upper case. erase > 0 blanks
// the prompt line afterwards; otherwise the line is ended. A trailing " NS"
// or ";NS" is cut off and makes the next output non-stop.
void input_command(TerminalContext& d, int16_t erase);
// Takes the first word of command_buffer into input_word and input_value.
void next_input_word(TerminalContext& d);
// Puts input_word back in front of command_buffer.
void push_back_word(InputState& in);
// Whether a typed character may enter an answer; `keep_all_input` (host
// configuration line 71) lets everything in.
bool filter_input_char(uint8_t c, bool keep_all_input);

}  // namespace wn
