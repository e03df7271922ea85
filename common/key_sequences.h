#pragma once
// What a terminal sends for a key, as both readers of keys take it: the
// local keyboard's decoder and the caller's keys.

#include <cstddef>
#include <cstdint>

namespace wn {

// No key's sequence is longer (bytes, the ESC included); a longer run is
// no key.
inline constexpr size_t kLongestKeySequence = 16;

// How long a sequence waits for its next byte at least: an ESC with
// nothing after it within this is a lone ESC. The window runs from each
// byte of a sequence to the next, so one that arrives in pieces is still
// one key.
inline constexpr int32_t kEscapeWindowMs = 50;

}  // namespace wn
