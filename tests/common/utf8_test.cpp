// UTF-8 on the caller's line: the door's code page 437 out, the caller's
// characters back in.

#include <gtest/gtest.h>

#include <string>

#include "common/cp437.h"
#include "common/utf8.h"

namespace wn {
namespace {

std::string to_utf8(const std::string& cp437_bytes) {
  std::string out;
  append_cp437_as_utf8(reinterpret_cast<const uint8_t*>(cp437_bytes.data()), cp437_bytes.size(),
                       out);
  return out;
}

std::string from_utf8(const std::string& utf8) {
  Utf8Decoder d;
  std::string keys;
  for (char c : utf8) d.feed(static_cast<uint8_t>(c), keys);
  return keys;
}

TEST(Utf8, DoorBytesBecomeTheGlyphsControlsStay) {
  EXPECT_EQ(to_utf8(cp437("┌─┐ ▄█▀ é½") + "\x1b[0;1m\r\n\x07\b\t\f" + std::string(1, '\0')),
            "┌─┐ ▄█▀ é½\x1b[0;1m\r\n\x07\b\t\f" + std::string(1, '\0'));
  // Codes a code page 437 terminal shows as glyphs reach a UTF-8 one as those
  // glyphs, not as controls it would drop (or act on: VT, SO, CAN).
  EXPECT_EQ(to_utf8("\x18\x19\x01\x0b\x0e\x16\x1c\x1f\x7f"), "↑↓☺♂♫▬∟▼⌂");
  // Every upper-half byte comes back as itself.
  std::string all;
  for (int b = 128; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(from_utf8(to_utf8(all)), all);
}

TEST(Utf8, CallersCharacters) {
  struct Case {
    const char* what;
    std::string in;
    std::string keys;
  } cases[] = {
      {"accented letters", "Caf\xC3\xA9 na\xC3\xAFve", "Caf\x82 na\x8Bve"},
      {"box and block characters", "\xE2\x94\x80\xE2\x96\x88", "\xC4\xDB"},
      {"no code page 437 form: dropped",
       "a\xF0\x9F\x98\x80"
       "b\xE2\x82\xAC"
       "c",
       "abc"},
      {"a control glyph is no key",
       "a\xE2\x98\xBA"
       "b",
       "ab"},
      {"cut short by the next character",
       "\xC3"
       "a\xE2\x94"
       "b",
       "ab"},
      {"stray continuation bytes and 0xFF",
       "\x80\xBF\xFF"
       "a",
       "a"},
      {"overlong and surrogate forms",
       "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80"
       "a",
       "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(from_utf8(c.in), c.keys);
  }
}

}  // namespace
}  // namespace wn
