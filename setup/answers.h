#pragma once
// How a typed line becomes an answer.

#include <cstdint>
#include <string_view>

namespace wn::setup {

// Yes when the line's first character is "Y" or "y"; anything else is no,
// an empty line included.
bool yes_answer(std::string_view line);

enum class NumberKind {
  kNumber,  // value holds the number's low 16 bits
  kEmpty,   // only blanks: the number comes from the next line
  kBad,     // the word is not a number
};

struct NumberAnswer {
  NumberKind kind = NumberKind::kEmpty;
  uint16_t value = 0;
  int64_t whole = 0;  // the number as typed, for the range of its question
};

// The first word of the line after leading blanks, up to the next blank:
// an optional sign and decimal digits, or "$" and hexadecimal digits, within
// a signed 32-bit number (hexadecimal: 32 bits). The rest of the line does
// not count.
NumberAnswer number_answer(std::string_view line);

}  // namespace wn::setup
