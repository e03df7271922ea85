// Any bytes through the escape-sequence reader under any of its rules (the
// first byte chooses them):
//   - outside a sequence a byte is text, or an ESC that opens one;
//   - a sequence ends only on a final byte of its form (a letter in the
//     console's), SS3 only after ESC O, and unfinished only where a
//     sequence was open; either way the reader is back outside, unless the
//     byte that ended it was an ESC, which begins the next;
//   - no sequence grows past the longest length, and an overlong one stops
//     at exactly that length;
//   - fields count the ';' taken, and an empty field holds nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/escape_reader.h"

namespace {

using Reader = wn::EscapeReader;
using Event = Reader::Event;
using State = Reader::State;

// The event of byte b, fed in state `before`, is one it may give.
void check_event(const Reader& reader, const Reader::Rules& rules, State before, uint8_t b,
                 Event event) {
  const bool console = rules.form == Reader::Form::console;
  const bool letter = (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
  const bool final_byte = console ? letter : b >= 0x40 && b <= 0x7E;
  switch (event) {
    case Event::none:
      if (before == State::ground && b != 0x1b) std::abort();
      break;
    case Event::text:
      if (before != State::ground || b == 0x1b) std::abort();
      break;
    case Event::csi:
      if (!final_byte || reader.final_byte() != b || reader.length() < (console ? 2u : 3u))
        std::abort();
      break;
    case Event::ss3:
      if (console || before != State::ss3 || !final_byte || reader.length() != 3) std::abort();
      break;
    case Event::escape:
      if (before != State::escape) std::abort();
      break;
    case Event::broken:
      if (before == State::ground || before == State::escape || before == State::ignore ||
          before == State::console)
        std::abort();
      break;
    case Event::overlong:
      if (rules.longest == 0 || reader.length() != rules.longest || reader.state() != State::ignore)
        std::abort();
      break;
  }
}

// After any byte: back outside once a sequence ended (unless an ESC began
// the next), within the longest length, fields as the ';' taken.
void check_after(const Reader& reader, const Reader::Rules& rules, State before, uint8_t b,
                 Event event, size_t& separators) {
  // The console's ESC begins one only outside a sequence.
  const bool begun = b == 0x1b && (reader.state() == State::escape ||
                                   (before == State::ground && reader.state() == State::console));
  if (begun) {
    if (reader.length() != 1) std::abort();
    separators = 0;
  }
  if (event != Event::none && event != Event::overlong && reader.in_sequence() &&
      !(begun && (event == Event::escape || event == Event::broken)))
    std::abort();
  const State now = reader.state();
  if (now != State::ground && now != State::ignore && rules.longest != 0 &&
      reader.length() >= rules.longest)
    std::abort();
  if (reader.fields() != separators + 1) std::abort();
  for (size_t f = 0; f < Reader::kFieldsKept; ++f) {
    const Reader::Field field = reader.field(f);
    if (!field.digits && (field.value != 0 || field.huge)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr size_t kLongest[] = {0, 16, 3, 4, 5, 40};
  const Reader::Rules rules{.form = data[0] & 1 ? Reader::Form::console : Reader::Form::ecma48,
                            .strict = (data[0] & 2) != 0,
                            .longest = kLongest[(data[0] >> 2) % 6]};
  Reader reader(rules);
  size_t separators = 0;
  for (size_t i = 1; i < size; ++i) {
    const uint8_t b = data[i];
    const State before = reader.state();
    const Event event = reader.feed(b);
    const bool in_parameters = before == State::csi_entry || before == State::csi_param ||
                               before == State::csi_intermediate || before == State::csi_bracket ||
                               before == State::console;
    if (b == ';' && in_parameters && (event == Event::none || event == Event::overlong))
      ++separators;
    check_event(reader, rules, before, b, event);
    check_after(reader, rules, before, b, event, separators);
  }
  return 0;
}
