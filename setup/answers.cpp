/*
 * Turns one typed line into a yes or no, or into a number with a verdict on whether it was one. No
 * state is kept between calls, so after kEmpty the caller has to pass in the next line itself.
 */
#include "setup/answers.h"

#include <cstddef>

namespace wn::setup {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool yes_answer(std::string_view line) {
  return !line.empty() && (line[0] == 'Y' || line[0] == 'y');
}

NumberAnswer number_answer(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  size_t end = i;
  while (end < line.size() && !is_blank(line[end])) ++end;
  std::string_view word = line.substr(i, end - i);
  if (word.empty()) return {NumberKind::kEmpty, 0, 0};

  const NumberAnswer bad{NumberKind::kBad, 0, 0};
  int64_t value = 0;
  if (word[0] == '$') {
    word.remove_prefix(1);
    if (word.empty()) return bad;
    for (char c : word) {
      int d = hex_digit(c);
      if (d < 0) return bad;
      value = value * 16 + d;
      // Checked after each digit, so value can't overflow int64_t however long the word is.
      if (value > 0xFFFFFFFF) return bad;
    }
  } else {
    bool negative = word[0] == '-';
    if (word[0] == '-' || word[0] == '+') word.remove_prefix(1);
    if (word.empty()) return bad;
    for (char c : word) {
      if (c < '0' || c > '9') return bad;
      value = value * 10 + (c - '0');
      // 2147483648 must pass here because the sign is applied later: "-2147483648" is accepted,
      // "2147483648" fails the check below.
      if (value > int64_t{2147483648}) return bad;
    }
    if (negative) value = -value;
    if (value > 2147483647) return bad;
  }
  // Negative numbers wrap: "-1" gives value 65535, whole -1.
  return {NumberKind::kNumber, static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF), value};
}

}  // namespace wn::setup
