#include "serial/charset_probe.h"

#include "common/escape_reader.h"

namespace wn {
namespace {

// Strict, and of any length: zeros may lead a report's numbers.
constexpr EscapeReader::Rules kReport{.strict = true, .longest = 0};

// ESC [ row ; column R and nothing else, neither number above 9999 (no
// screen is that large).
bool is_cursor_report(const EscapeReader& seq) {
  if (seq.final_byte() != 'R' || seq.bracketed() || seq.intermediates() || seq.other_parameters() ||
      seq.fields() != 2)
    return false;
  for (size_t i = 0; i < 2; ++i)
    if (!seq.field(i).digits || seq.field(i).above(9999)) return false;
  return true;
}

}  // namespace

std::optional<int> take_cursor_report(std::string& keys) {
  for (size_t start = keys.find('\x1b'); start != std::string::npos;
       start = keys.find('\x1b', start + 1)) {
    EscapeReader reader(kReport);
    auto event = EscapeReader::Event::none;
    size_t i = start;
    while (i < keys.size() &&
           (event = reader.feed(static_cast<uint8_t>(keys[i]))) == EscapeReader::Event::none)
      ++i;
    if (event != EscapeReader::Event::csi || !is_cursor_report(reader)) continue;
    keys.erase(start, i + 1 - start);
    return static_cast<int>(reader.field(1).value);
  }
  return std::nullopt;
}

}  // namespace wn
