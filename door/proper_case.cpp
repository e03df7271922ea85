#include "door/proper_case.h"

#include <array>
#include <cstdint>
#include <string>

#include "door/door.h"
#include "terminal/output.h"
#include "util/strings.h"

namespace wn {
namespace {

// The text proper_case shows for a field, into out (room for `width`
// characters); its length. Names and cities go one by one through a
// listing: nothing here allocates.
// The separators as a set of bits, looked up once a character.
class Separators {
 public:
  explicit Separators(std::string_view chars) {
    for (char c : chars) set_[static_cast<uint8_t>(c) >> 6] |= bit(c);
  }
  bool has(char c) const { return (set_[static_cast<uint8_t>(c) >> 6] & bit(c)) != 0; }

 private:
  static uint64_t bit(char c) { return uint64_t{1} << (static_cast<uint8_t>(c) & 63); }
  std::array<uint64_t, 4> set_{};
};

size_t proper_case_into(std::string_view field, size_t width, std::string_view separators,
                        char* out) {
  const Separators is_separator(separators);
  // Past the end of a short field counts as padding.
  auto at = [&](size_t i) { return i < field.size() ? field[i] : ' '; };
  size_t n = 0;
  for (size_t i = 0; i < width; ++i) {
    char c = at(i);
    if (i > 0 && !is_separator.has(at(i - 1)) && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    // A control character in a caller's field would act on the screen
    // (clear it, beep, move the cursor): it shows as '?'.
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    out[n++] = c;
    // Two blanks in a row end the field (a last single blank is still shown).
    if (i + 2 < width && at(i + 1) == ' ' && at(i + 2) == ' ') break;
  }
  return n;
}

}  // namespace

std::string proper_cased(std::string_view field, size_t width, std::string_view separators) {
  std::string out(width, ' ');
  out.resize(proper_case_into(field, width, separators, out.data()));
  return out;
}

void proper_case(Door& d, std::string_view field, size_t width, std::string_view separators) {
  // One character is never a macro or a colour code, and none is a control
  // character: showing them one by one is sending them as they stand.
  std::array<char, kMaxString> text;
  if (width > text.size()) {
    send_raw(d, proper_cased(field, width, separators));
    return;
  }
  send_raw(d, {text.data(), proper_case_into(field, width, separators, text.data())});
}

void proper_case(GatheredLine& line, std::string_view field, size_t width,
                 std::string_view separators) {
  std::array<char, kMaxString> text;
  if (width > text.size()) {
    line.raw(proper_cased(field, width, separators));
    return;
  }
  line.raw({text.data(), proper_case_into(field, width, separators, text.data())});
}

}  // namespace wn
