#include "door/proper_case.h"

#include <string>

#include "terminal/output.h"
#include "door/door.h"

namespace wn {

void proper_case(Door& d, std::string_view field, size_t width, std::string_view separators) {
  // Past the end of a short field counts as padding.
  auto at = [&](size_t i) { return i < field.size() ? field[i] : ' '; };
  // One character is never a macro or a colour code, so showing the
  // characters one by one is sending them as they stand: they go out as one
  // string, split only where a character would act at the start of a string
  // (a carriage return empties the screen line, a bell may be kept off the
  // local screen).
  std::string run;
  for (size_t i = 0; i < width; ++i) {
    char c = at(i);
    if (i > 0 && separators.find(at(i - 1)) == std::string_view::npos && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if ((c == '\r' || c == '\a' || run.size() >= 255) && !run.empty()) {
      send_raw(d, run);
      run.clear();
    }
    run += c;
    // Two blanks in a row end the field (a last single blank is still shown).
    if (i + 2 < width && at(i + 1) == ' ' && at(i + 2) == ' ') break;
  }
  if (!run.empty()) send_raw(d, run);
}

}  // namespace wn
