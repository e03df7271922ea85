// Any bytes as either drop-file layout: the parse ends, and either names a
// line within the layout or gives a caller with a name and sane fields.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/drop_file.h"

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
  }
  return 0;
}
