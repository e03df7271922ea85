#pragma once
// Numbers as text and text as numbers, with the door's cuts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wn {

std::string int_to_text(int16_t n);    // at most 8 characters
std::string long_to_text(int32_t n);   // a longer text keeps its first 8
std::string word_to_text(uint16_t n);  // at most 8 characters
std::string hex_word(uint16_t n);      // exactly 4 upper-case hex digits

// Only the digits of the first 128 characters count (a minus sign is
// dropped too); no digits, or a value of 2147483648 or more, gives 0.
int32_t text_to_number(std::string_view text);
int16_t text_to_int(std::string_view text);    // low 16 bits of text_to_number
uint16_t text_to_word(std::string_view text);  // low 16 bits of text_to_number

// Digits grouped in threes from the right ("1,234,567"); a trailing "k"
// stays at the end ("12,345k"), a leading sign at the front ("-1,234").
// Input cut to 128 characters.
std::string insert_commas(std::string_view digits);

// A signed number as a setting holds it: blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits, then blanks. nullopt for
// anything else or a value outside the signed 32-bit range.
std::optional<int32_t> parse_setting_number(std::string_view text);

}  // namespace wn
