#pragma once
// The setup program's two character sets, 256 glyphs of 8x16 each (16 bytes
// a glyph, top row first, most significant bit leftmost).

#include <array>
#include <cstdint>

namespace wn::setup {

using GlyphSet = std::array<uint8_t, 4096>;

// The standard 8x16 set of code page 437, to put the screen back.
const GlyphSet& stock_glyphs();
// The heavy, thick-stroke set: the stock set with the visible ASCII
// characters except the blank and "@" (33..63, 65..127) and 232 drawn
// thicker; every other glyph is the stock one.
const GlyphSet& custom_glyphs();

// True for the character codes the custom set redraws.
constexpr bool custom_glyph(int code) {
  return (code >= 33 && code <= 63) || (code >= 65 && code <= 127) || code == 232;
}

}  // namespace wn::setup
