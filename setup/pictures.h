#pragma once
// The setup program's two pictures, crunched (setup/crunch.h), each drawn
// at row 1, column 1 of a cleared screen.

#include <cstddef>
#include <cstdint>
#include <span>

namespace wn::setup {

inline constexpr size_t kTitleBannerLength = 124;
inline constexpr size_t kHeaderMenuLength = 245;

// Rows 1 to 3, 76 columns: the framed title line.
std::span<const uint8_t, kTitleBannerLength> title_banner();
// Rows 1 to 14: the four wall heading choices, boxed 1 to 4.
std::span<const uint8_t, kHeaderMenuLength> header_type_menu();

}  // namespace wn::setup
