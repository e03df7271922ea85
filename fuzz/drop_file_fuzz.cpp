// Any bytes as either drop-file layout: the parse ends, and either names a
// line within the layout or gives a caller with a name and sane fields.
// What a parse gives then becomes the call's facts (take_drop_facts), with
// COMDEV unset or set: the line is COMDEV, or what the file names in
// COMDEV's own forms (a descriptor within range, which the line parser
// reads back as the same descriptor, bytes as they are: the host does a
// socket's telnet), the port is 0..8, the numbers are
// cut to their fields, and the caller's name and city come back from the
// macros as text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "common/line_choice.h"
#include "door/door.h"
#include "host/drop_file.h"
#include "host/drop_host.h"
#include "terminal/macros.h"
#include "util/strings.h"

namespace {

void check_facts(const wn::DropFacts& f, const std::string& comdev) {
  auto d = std::make_unique<wn::Door>();
  d->clock.set({2026, 1, 15, 12, 0, 0, 0, 4});
  wn::take_drop_facts(d->clock, d->host, f, comdev);
  const wn::HostState& h = d->host;
  if (h.port_number < 0 || h.port_number > 8) std::abort();
  if (h.caller_full_name.size() > 30 || h.caller_first_name.size() > 20) std::abort();
  if (h.connect_text.size() > 8 || h.security < 0) std::abort();
  if (h.local_connection != (h.port_number == 0)) std::abort();
  if (!comdev.empty()) {
    if (h.line_choice != comdev) std::abort();
  } else if (!h.line_choice.empty()) {
    // "fd:N" for the file's handle, read back as that descriptor.
    const wn::LineChoice c = wn::parse_line_choice(h.line_choice, 1);
    if (c.kind != wn::LineChoice::Kind::descriptor || c.fd != f.handle) std::abort();
    if (c.telnet || !f.handle_problem.empty()) std::abort();
  }
  // The caller's own words are shown as they are, never expanded again.
  std::string name = h.caller_full_name;
  wn::replace_control_chars(name);
  std::string shown = "$NAME$";
  wn::expand_macros(*d, shown);
  if (shown != name) std::abort();
  if (!h.lacks(wn::Fact::city)) {
    std::string city = h.user.city();
    wn::trim_right(city);
    wn::replace_control_chars(city);
    shown = "@CITY@";
    wn::expand_macros(*d, shown);
    if (shown != city) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (wn::DropKind kind : {wn::DropKind::door32, wn::DropKind::door_sys}) {
    wn::DropParse p = wn::parse_drop_file(kind, bytes);
    if (!p.ok()) {
      if (p.error_line < 1 || p.error_line > 52 || p.error.empty()) std::abort();
      continue;
    }
    const wn::DropFacts& f = p.facts;
    if (f.real_name.empty() || f.security < 0 || f.minutes_left < 0 || f.node < 0) std::abort();
    if (f.graphics != 'Y' && f.graphics != 'N' && f.graphics != '7') std::abort();
    if (!f.last_date_on.empty() && f.last_date_on.size() != 6) std::abort();
    check_facts(f, "");
    check_facts(f, "stdio");
  }
  return 0;
}
