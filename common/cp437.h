#pragma once
// Code page 437: the one table of the door and the setup program.
// Screen texts are written in the source as UTF-8 with the box and block
// characters as they look, and become code page 437 bytes through cp437().

#include <cstdint>
#include <string>
#include <string_view>

namespace wn {

// The character that code page 437 byte b shows on a PC screen
// (0x01..0x1F and 0x7F as their glyphs, 0x00 as a blank).
char32_t cp437_to_unicode(uint8_t b);

// The code page 437 byte that shows character c, or -1 when none does.
int cp437_byte_of(char32_t c);

// UTF-8 text to code page 437 bytes. ASCII stays as it is; every other
// character becomes its code page 437 byte, or '?' when it has none.
std::string cp437(std::string_view utf8);

// Code page 437 bytes to UTF-8, each byte as the character it shows; control
// bytes other than the glyph range are kept as they are.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace wn
