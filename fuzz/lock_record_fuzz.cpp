// Any bytes as the record at the start of a lock file (another node's, an
// earlier release's, or anything a sysop left there): the parse ends, a
// version it gives is of this file only, and what it reads survives being
// written and read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/atomic_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto r = wn::platform::parse_lock_record(bytes, "WALLNOTE.DAT");
  if (!r) return 0;
  if (!r->version.empty() && (r->version.rfind(".WALLNOTE.DAT.v", 0) != 0 ||
                              r->version.find('/') != std::string_view::npos))
    std::abort();
  const auto again =
      wn::platform::parse_lock_record(wn::platform::lock_record_text(*r), "WALLNOTE.DAT");
  if (!again || again->inode != r->inode || again->size != r->size ||
      again->version != r->version || again->generation != r->generation)
    std::abort();
  return 0;
}
