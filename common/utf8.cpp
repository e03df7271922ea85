#include "common/utf8.h"

#include "common/cp437.h"

namespace wn {

namespace {

// The control codes a terminal of either kind acts on, and the door sends
// for that: NUL, BEL, BS, TAB, LF, FF, CR and ESC. Every other code below
// 32, and DEL, shows as its glyph on a code page 437 terminal (the door's
// flashed arrows are three 24s) and as nothing on a UTF-8 one.
bool is_control(uint8_t b) {
  switch (b) {
    case 0:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
    case 27: return true;
    default: return false;
  }
}

}  // namespace

void append_cp437_as_utf8(const uint8_t* bytes, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if ((b >= 0x20 && b < 0x7F) || is_control(b)) {
      out += static_cast<char>(b);
      continue;
    }
    // Every glyph outside ASCII lies below U+2600: two or three bytes.
    const char32_t c = cp437_to_unicode(b);
    if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void Utf8Decoder::finish(std::string& out) {
  // Surrogates and overlong forms are not characters.
  if (partial_ < least_ || (partial_ >= 0xD800 && partial_ <= 0xDFFF)) return;
  const int b = cp437_byte_of(partial_);
  if (b >= 0x80) out += static_cast<char>(b);
}

void Utf8Decoder::feed(uint8_t b, std::string& out) {
  if (needed_ > 0) {
    if ((b & 0xC0) == 0x80) {
      partial_ = (partial_ << 6) | (b & 0x3Fu);
      if (--needed_ == 0) finish(out);
      return;
    }
    needed_ = 0;  // cut short: the broken character is dropped, b starts afresh
  }
  if (b < 0x80) {
    out += static_cast<char>(b);
  } else if ((b & 0xE0) == 0xC0) {
    partial_ = b & 0x1Fu, least_ = 0x80, needed_ = 1;
  } else if ((b & 0xF0) == 0xE0) {
    partial_ = b & 0x0Fu, least_ = 0x800, needed_ = 2;
  } else if ((b & 0xF8) == 0xF0) {
    partial_ = b & 0x07u, least_ = 0x10000, needed_ = 3;
  }
  // A stray continuation byte or 0xF8..0xFF: dropped.
}

}  // namespace wn
