// Any bytes after a caller's ESC through the key-sequence scanner: a
// sequence is found only whole (ending in a final byte, at most 16 bytes),
// only while it can still end is the answer "partial", and once the answer
// is known more bytes behind it never change it; one reader kept over the
// growing bytes answers as a fresh scan of them does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "terminal/caller_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Kind = wn::CallerSequence::Kind;
  std::string bytes = "\x1b";
  bytes.append(reinterpret_cast<const char*>(data), size);
  bool decided = false;
  wn::CallerSequence first;
  wn::CallerSequenceReader kept;
  for (size_t n = 1; n <= bytes.size(); ++n) {
    const wn::CallerSequence seq = wn::scan_caller_sequence(std::string_view(bytes).substr(0, n));
    const wn::CallerSequence read = kept.read(std::string_view(bytes).substr(0, n));
    if (read.kind != seq.kind || read.length != seq.length) std::abort();
    if (decided) {
      if (seq.kind != first.kind || seq.length != first.length) std::abort();
      continue;
    }
    switch (seq.kind) {
      case Kind::partial:
        if (n >= 16) std::abort();
        break;
      case Kind::complete: {
        if (seq.length < 3 || seq.length > n || seq.length > 16) std::abort();
        const auto last = static_cast<uint8_t>(bytes[seq.length - 1]);
        if (last < 0x40 || last > 0x7E) std::abort();
        decided = true;
        first = seq;
        break;
      }
      case Kind::lone:
        if (seq.length != 0) std::abort();
        decided = true;
        first = seq;
        break;
    }
  }
  return 0;
}
