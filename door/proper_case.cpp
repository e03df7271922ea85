#include "door/proper_case.h"

#include <string>

#include "door/door.h"
#include "terminal/output.h"
#include "util/strings.h"

namespace wn {

std::string proper_cased(std::string_view field, size_t width, std::string_view separators) {
  // Past the end of a short field counts as padding.
  auto at = [&](size_t i) { return i < field.size() ? field[i] : ' '; };
  std::string out;
  for (size_t i = 0; i < width; ++i) {
    char c = at(i);
    if (i > 0 && separators.find(at(i - 1)) == std::string_view::npos && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    out += c;
    // Two blanks in a row end the field (a last single blank is still shown).
    if (i + 2 < width && at(i + 1) == ' ' && at(i + 2) == ' ') break;
  }
  // A control character in a caller's field would act on the screen (clear
  // it, beep, move the cursor): it shows as '?'.
  replace_control_chars(out);
  return out;
}

void proper_case(Door& d, std::string_view field, size_t width, std::string_view separators) {
  // One character is never a macro or a colour code, and none is a control
  // character: showing them one by one is sending them as they stand.
  send_raw(d, proper_cased(field, width, separators));
}

}  // namespace wn
