// Any text through expand_macros, with message parameters, the caller's
// name and city taken from the input (so values may hold macros, codes and
// control characters), and the caller's keys from the input as well:
//   - the result stays within 255 characters and every call ends; as a
//     caller's text (expand_caller_macros) it never changes the line count;
//   - the caller's name and city come back as typed, never expanded;
//   - @WAIT@ and @MORE@ wait for the caller's keys (and, once those run
//     out, for the keyboard time-out on a set clock, which ends the call
//     and writes its log line);
//   - the caller log gets lines of exactly 62 characters and CR LF, with
//     no other control character;
//   - the quick path for plain colour codes agrees with the table scan, on
//     doors in the same state with the clock set.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "door/door.h"
#include "terminal/caller_log.h"
#include "terminal/macros.h"
#include "util/strings.h"

namespace {

// The next piece of the input up to a NUL byte.
std::string take(std::string_view& in) {
  size_t end = in.find('\0');
  std::string piece(in.substr(0, end));
  in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
  return piece;
}

// The caller log of a run: a file of this process's own, removed after
// each input.
const std::string& log_path() {
  static const std::string path = "/tmp/wn-macros-fuzz-" + std::to_string(getpid()) + ".log";
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every line 62 characters and CR LF, no other control character.
bool log_is_sound(const std::string& log) {
  if (log.size() % 64 != 0) return false;
  for (size_t at = 0; at < log.size(); at += 64) {
    if (log.compare(at + 62, 2, "\r\n") != 0) return false;
    for (size_t i = at; i < at + 62; ++i) {
      const auto c = static_cast<unsigned char>(log[i]);
      if (c < 32 || c == 127) return false;
    }
  }
  return true;
}

}  // namespace

// A door whose call state comes from the input; `in` is left at the text.
// With `waiting`, @WAIT@ and @MORE@ wait for keys, which come from the
// input; otherwise the call is ending and nothing waits.
std::unique_ptr<wn::Door> make_door(uint8_t flags, std::string_view& in, bool waiting) {
  auto d = std::make_unique<wn::Door>();
  d->clock.set({2026, 1, 15, 12, 0, 0, 0, 4});
  d->host.call_ending = !waiting;
  d->host.local_connection = true;
  d->host.graphics_on = (flags & 1) != 0;
  d->host.pcboard_read = (flags & 2) != 0;
  d->host.door_file.set_display((flags & 4) != 0);
  d->host.highest_conference = flags >> 3;
  d->host.ext_record.assign(90 * 5 + 319, 0xFF);
  d->host.door_file.set_logon_minute(11 * 60 + 55);
  d->host.door_file.set_minutes_allowed(60);
  d->host.pcb.keyboard_timeout = 1;
  d->host.pcb.caller_log = log_path();
  d->host.own_log = true;
  d->util.params.p2 = take(in).substr(0, 128);
  d->util.params.p3 = take(in).substr(0, 128);
  d->util.params.p4 = take(in).substr(0, 128);
  d->host.caller_full_name = take(in).substr(0, 30);
  d->host.user.set_city(take(in));
  d->out.key_stash = take(in).substr(0, 64);
  return d;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view in = input;
  auto d = make_door(data[0], in, /*waiting=*/false);
  const std::string text(in);

  // A caller's text, shown to others, never acts on the viewer.
  std::string caller = text;
  d->out.line_count = 7;
  wn::expand_caller_macros(*d, caller);
  if (caller.size() > 255 || d->out.line_count != 7) std::abort();
  std::string expanded = text;
  wn::expand_macros(*d, expanded);
  if (expanded.size() > 255) std::abort();

  // The caller's own words come back as typed.
  std::string name = d->host.caller_full_name, city = d->host.user.city();
  wn::trim_right(city);
  wn::replace_control_chars(name);
  wn::replace_control_chars(city);
  std::string shown = "$NAME$|@CITY@";
  wn::expand_macros(*d, shown);
  if (shown != name + "|" + city) std::abort();

  // Waiting for keys, then the log.
  std::string_view in_w = input;
  auto w = make_door(data[0], in_w, /*waiting=*/true);
  std::string waited(in_w);
  wn::expand_macros(*w, waited);
  if (waited.size() > 255) std::abort();
  wn::write_log(*w, text);
  wn::log_line(*w, text, (data[0] & 0x80) != 0);
  const std::string log = read_file(log_path());
  ::unlink(log_path().c_str());
  if (log.size() < 2 * 64 || !log_is_sound(log)) std::abort();

  // The quick path for plain colour codes gives what the table scan gives,
  // on doors in the same state.
  std::string_view in_a = input, in_b = input;
  auto a = make_door(data[0], in_a, false);
  auto b = make_door(data[0], in_b, false);
  std::string quick(in_a), by_table(in_b);
  wn::expand_macros(*a, quick);
  wn::expand_macros_by_table(*b, by_table);
  if (quick != by_table || a->out.current_colour != b->out.current_colour) std::abort();
  return 0;
}
