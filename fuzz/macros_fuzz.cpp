// Any text through expand_macros, with message parameters that are
// themselves taken from the input (so values may hold macros and codes):
// the result stays within 255 characters and every call ends; as a caller's
// text (expand_caller_macros) it never changes the line count.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "terminal/macros.h"
#include "door/door.h"

namespace {

// The next piece of the input up to a NUL byte.
std::string take(std::string_view& in) {
  size_t end = in.find('\0');
  std::string piece(in.substr(0, end));
  in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  auto d = std::make_unique<wn::Door>();
  d->host.call_ending = true;  // @WAIT@ and @MORE@ must not wait for anyone
  d->host.local_connection = true;
  d->host.graphics_on = (data[0] & 1) != 0;
  d->host.pcboard_read = (data[0] & 2) != 0;
  d->host.door_file.set_display((data[0] & 4) != 0);
  d->host.highest_conference = data[0] >> 3;
  d->host.ext_record.assign(90 * 5 + 319, 0xFF);
  std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  d->util.params.p2 = take(in).substr(0, 128);
  d->util.params.p3 = take(in).substr(0, 128);
  d->util.params.p4 = take(in).substr(0, 128);
  d->host.caller_full_name = take(in).substr(0, 30);
  d->host.user.set_city(take(in));
  std::string text(in);
  // A caller's text, shown to others, never acts on the viewer.
  std::string caller = text;
  d->out.line_count = 7;
  wn::expand_caller_macros(*d, caller);
  if (caller.size() > 255 || d->out.line_count != 7) std::abort();
  wn::expand_macros(*d, text);
  if (text.size() > 255) std::abort();
  return 0;
}
