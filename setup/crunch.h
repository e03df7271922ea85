#pragma once
// Crunched screen pictures: the compact byte stream the setup program's
// pictures are stored in. Bytes 32..255 are characters; 0..15 set the
// foreground, 16..23 the background, 24 starts the next row, 25 n is a run
// of n+1 blanks, 26 n c a run of n+1 characters c, 27 toggles blink, 28..31
// are ignored.

#include <cstddef>
#include <cstdint>
#include <span>

namespace wn::setup {

// Bytes of text video memory a row takes: 80 cells of character, attribute.
inline constexpr size_t kVideoRowBytes = 160;

// Decodes `length` bytes of `source` into the cells of `video` (text video
// memory: character byte, attribute byte) from byte offset `destination`.
// The attribute starts at 0 on every call. Rows are not clipped: a long row
// runs on into the next; cells past the end of `video` are dropped, and a
// run whose operands lie beyond `length` ends the decoding.
void uncrunch_screen(std::span<const uint8_t> source, std::span<uint8_t> video, size_t destination,
                     size_t length);

}  // namespace wn::setup
