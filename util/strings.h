#pragma once
// Trimming, padding, replacing and upper-casing code page 437 text.

#include <string>
#include <string_view>

namespace wn {

// The longest text a string of the door holds: lines, messages, the
// command buffer, a macro's expansion.
inline constexpr size_t kMaxString = 255;

void trim_right(std::string& s);  // drops trailing bytes of code 32 or less
void trim_left(std::string& s);   // drops leading bytes of code 32 or less
void upper_case(std::string& s);  // a..z only; every other byte stays

// The first n bytes of s (all of it when shorter): the fixed cuts of the
// door's strings.
std::string cut(std::string_view s, size_t n);

// s cut to 80, padded with blanks to width (at most 80), then cut to width;
// a width of 0 or less gives "".
std::string pad_field(std::string_view s, int width);

// Replaces the first occurrence of old_text (at most 128 characters) by
// new_text (at most 128), searching again from the start after each
// replacement, at most 10 times; the result is cut to 255. Case-sensitive.
void replace_text(std::string& s, std::string_view old_text, std::string_view new_text);

// Control characters (codes below 32, and 127) become '?': for text from a
// caller or a file on its way into a log line, a report or a screen, where
// such a byte would act (clear, beep, move) rather than show.
void replace_control_chars(std::string& s);

// Position (from 1) of the first c in s, 0 when there is none.
int char_position(char c, std::string_view s);

// True when the environment variable's value, cut to 20 and upper-cased, reads "ON".
bool env_flag_on(std::string_view name);

}  // namespace wn
