/*
 * Walks the stream once with a current attribute and a write offset as its state: control bytes
 * change that state, while characters and runs are stored by one bounds-checked helper.
 */
#include "setup/crunch.h"

#include <algorithm>

namespace wn::setup {

void uncrunch_screen(std::span<const uint8_t> source, std::span<uint8_t> video, size_t destination,
                     size_t length) {
  length = std::min(length, source.size());
  uint8_t attribute = 0;
  size_t row_start = destination;
  size_t at = destination;
  auto put = [&](uint8_t ch, size_t count) {
    for (size_t k = 0; k < count; ++k, at += 2) {
      if (at + 1 < video.size()) {
        video[at] = ch;
        video[at + 1] = attribute;
      }
    }
  };
  for (size_t i = 0; i < length;) {
    uint8_t b = source[i++];
    if (b >= 32) {
      put(b, 1);
    } else if (b <= 15) {
      attribute = static_cast<uint8_t>((attribute & 0xF0) | b);
    } else if (b <= 23) {
      // Byte 20 gives (20 - 16) << 4 = 0x40; the mask 0x8F keeps blink and foreground.
      attribute = static_cast<uint8_t>((attribute & 0x8F) | ((b - 16) << 4));
    } else if (b == 24) {
      // Counted from the row's start, not the write offset: from destination 0, the second 24
      // leads to offset 320 however long the rows were.
      row_start += kVideoRowBytes;
      at = row_start;
    } else if (b == 25) {
      if (i >= length) break;
      put(' ', size_t{source[i++]} + 1);
    } else if (b == 26) {
      if (i + 1 >= length) break;
      size_t n = source[i++];
      put(source[i++], n + 1);
    } else if (b == 27) {
      attribute ^= 0x80;
    }
  }
}

}  // namespace wn::setup
