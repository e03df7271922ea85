#include "door/proper_case.h"

#include <string>

#include "terminal/output.h"
#include "door/door.h"

namespace wn {

void proper_case(Door& d, std::string_view field, size_t width, std::string_view separators) {
  // Past the end of a short field counts as padding.
  auto at = [&](size_t i) { return i < field.size() ? field[i] : ' '; };
  for (size_t i = 0; i < width; ++i) {
    char c = at(i);
    if (i > 0 && separators.find(at(i - 1)) == std::string_view::npos && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    display_text(d, std::string(1, c));
    // Two blanks in a row end the field (a last single blank is still shown).
    if (i + 2 < width && at(i + 1) == ' ' && at(i + 2) == ' ') break;
  }
}

}  // namespace wn
