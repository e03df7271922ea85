// Any text through expand_macros, with message parameters that are
// themselves taken from the input (so values may hold macros and codes):
// the result stays within 255 characters and every call ends; as a caller's
// text (expand_caller_macros) it never changes the line count; the quick
// path for plain colour codes agrees with the table scan.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "door/door.h"
#include "terminal/macros.h"

namespace {

// The next piece of the input up to a NUL byte.
std::string take(std::string_view& in) {
  size_t end = in.find('\0');
  std::string piece(in.substr(0, end));
  in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
  return piece;
}

}  // namespace

// A door whose call state comes from the input; `in` is left at the text.
std::unique_ptr<wn::Door> make_door(uint8_t flags, std::string_view& in) {
  auto d = std::make_unique<wn::Door>();
  d->host.call_ending = true;  // @WAIT@ and @MORE@ must not wait for anyone
  d->host.local_connection = true;
  d->host.graphics_on = (flags & 1) != 0;
  d->host.pcboard_read = (flags & 2) != 0;
  d->host.door_file.set_display((flags & 4) != 0);
  d->host.highest_conference = flags >> 3;
  d->host.ext_record.assign(90 * 5 + 319, 0xFF);
  d->util.params.p2 = take(in).substr(0, 128);
  d->util.params.p3 = take(in).substr(0, 128);
  d->util.params.p4 = take(in).substr(0, 128);
  d->host.caller_full_name = take(in).substr(0, 30);
  d->host.user.set_city(take(in));
  return d;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view in = input;
  auto d = make_door(data[0], in);
  std::string text(in);
  // A caller's text, shown to others, never acts on the viewer.
  std::string caller = text;
  d->out.line_count = 7;
  wn::expand_caller_macros(*d, caller);
  if (caller.size() > 255 || d->out.line_count != 7) std::abort();
  wn::expand_macros(*d, text);
  if (text.size() > 255) std::abort();

  // The quick path for plain colour codes gives what the table scan gives,
  // on doors in the same state.
  std::string_view in_a = input, in_b = input;
  auto a = make_door(data[0], in_a);
  auto b = make_door(data[0], in_b);
  std::string quick(in_a), by_table(in_b);
  wn::expand_macros(*a, quick);
  wn::expand_macros_by_table(*b, by_table);
  if (quick != by_table || a->out.current_colour != b->out.current_colour) std::abort();
  return 0;
}
