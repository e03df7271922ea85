#pragma once
// The text-mode character generator of the local console. A Linux virtual
// console takes a set of 256 glyphs of 8x16; anywhere else nothing happens,
// as on an adapter without a loadable character set.
//
// The console's own font is kept on the first load and put back by
// restore(), and by the destructor, so the console never outlives the
// program with a font of ours in it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wn::platform {

class Font {
 public:
  static constexpr size_t kGlyphs = 256;
  static constexpr size_t kRows = 16;
  static constexpr size_t kSize = kGlyphs * kRows;  // 4096

  Font() = default;
  ~Font() { restore(); }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Makes `glyphs` the active set: 256 glyphs of 16 rows, top row first,
  // the most significant bit leftmost. False when there is no virtual
  // console (or its font cannot be kept for restore()).
  bool load(std::span<const uint8_t, kSize> glyphs);
  // Puts back the font the console had before the first load. False when
  // nothing of ours is loaded.
  bool restore();
  bool loaded() const { return loaded_; }

 private:
  std::vector<uint8_t> saved_;  // the console's font in the kernel's layout
  unsigned saved_width_ = 0;
  unsigned saved_height_ = 0;
  unsigned saved_count_ = 0;
  bool loaded_ = false;
};

}  // namespace wn::platform
