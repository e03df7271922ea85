/*
 * Converts numbers to text and back. The two parsers differ in strictness: text_to_number picks
 * digits out of whatever surrounds them and falls back to 0, while parse_setting_number must
 * consume the whole text and reports failure as nullopt.
 */
#include "util/numbers.h"

namespace wn {

std::string int_to_text(int16_t n) { return long_to_text(n); }

// The sign counts toward the cut: -12345678 gives "-1234567".
std::string long_to_text(int32_t n) { return std::to_string(n).substr(0, 8); }

std::string word_to_text(uint16_t n) { return std::to_string(n); }

std::string hex_word(uint16_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, n = static_cast<uint16_t>(n >> 4)) out[i] = kDigits[n & 15];
  return out;
}

int32_t text_to_number(std::string_view text) {
  text = text.substr(0, 128);
  int64_t value = 0;
  bool any = false;
  for (char c : text) {
    // Other characters are passed over rather than ending the number: "12-34" gives 1234.
    if (c < '0' || c > '9') continue;
    any = true;
    value = value * 10 + (c - '0');
    // Testing after each digit also keeps the 64-bit value from overflowing on a long run of
    // digits.
    if (value >= 2147483648LL) return 0;
  }
  return any ? static_cast<int32_t>(value) : 0;
}

int16_t text_to_int(std::string_view text) {
  return static_cast<int16_t>(static_cast<uint16_t>(text_to_number(text)));
}

uint16_t text_to_word(std::string_view text) { return static_cast<uint16_t>(text_to_number(text)); }

std::string insert_commas(std::string_view digits) {
  std::string s(digits.substr(0, 128));
  size_t n = s.size();
  if (n > 0 && s.back() == 'k') --n;
  // A sign is not a digit: -1234 groups as -1,234, and -123 takes no comma.
  const size_t sign = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // n is the left edge of the groups already split off: 1234567 takes a comma at 4, then at 1.
  while (n > sign + 3) {
    n -= 3;
    s.insert(n, 1, ',');
  }
  return s;
}

std::optional<int32_t> parse_setting_number(std::string_view text) {
  size_t i = 0;
  auto blank = [&](size_t k) { return k < text.size() && static_cast<uint8_t>(text[k]) <= 32; };
  while (blank(i)) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') base = 16, ++i;
  int64_t value = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    char c = text[i];
    int v = c >= '0' && c <= '9'                 ? c - '0'
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
    if (v < 0) break;
    value = value * base + v;
    // This bound admits a full 32-bit pattern; the signed range is tested at the end, once the
    // sign is known, so -2147483648 passes.
    if (value > 4294967295LL) return std::nullopt;
  }
  while (blank(i)) ++i;
  if (digits == 0 || i != text.size()) return std::nullopt;
  // Hexadecimal is a bit pattern: $FFFFFFFF is -1.
  if (base == 16 && value > 2147483647LL) value -= 4294967296LL;
  // The sign applies to the converted pattern: -$FFFFFFFF is 1, while -$80000000 becomes
  // 2147483648 and is refused below.
  if (negative) value = -value;
  if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace wn
