#include "door/proper_case.h"

#include <string>

#include "door/door.h"
#include "terminal/output.h"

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
  return out;
}

void proper_case(Door& d, std::string_view field, size_t width, std::string_view separators) {
  // One character is never a macro or a colour code, so showing the
  // characters one by one is sending them as they stand: they go out as one
  // string, split only where a character would act at the start of a string
  // (a carriage return empties the screen line, a bell may be kept off the
  // local screen).
  const std::string text = proper_cased(field, width, separators);
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t end = 1;
    while (end < rest.size() && end < 255 && rest[end] != '\r' && rest[end] != '\a') ++end;
    send_raw(d, rest.substr(0, end));
    rest.remove_prefix(end);
  }
}

}  // namespace wn
