#pragma once
// Little-endian fields at named offsets of fixed binary records. Records are
// plain byte arrays; these read and write one field, byte by byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wn {

inline uint16_t get_u16(std::span<const uint8_t> b, size_t off) {
  return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}
inline int16_t get_i16(std::span<const uint8_t> b, size_t off) {
  return static_cast<int16_t>(get_u16(b, off));
}
inline uint32_t get_u32(std::span<const uint8_t> b, size_t off) {
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
inline int32_t get_i32(std::span<const uint8_t> b, size_t off) {
  return static_cast<int32_t>(get_u32(b, off));
}
inline void put_u16(std::span<uint8_t> b, size_t off, uint16_t v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put_i16(std::span<uint8_t> b, size_t off, int16_t v) {
  put_u16(b, off, static_cast<uint16_t>(v));
}
inline void put_u32(std::span<uint8_t> b, size_t off, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put_i32(std::span<uint8_t> b, size_t off, int32_t v) {
  put_u32(b, off, static_cast<uint32_t>(v));
}

// A fixed-width text field padded with spaces, no length byte.
inline std::string get_text(std::span<const uint8_t> b, size_t off, size_t width) {
  return std::string(reinterpret_cast<const char*>(b.data() + off), width);
}
// Copies text into a fixed field: cut at the width, padded with spaces.
inline void put_text(std::span<uint8_t> b, size_t off, size_t width, std::string_view text) {
  size_t n = std::min(width, text.size());
  std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), n,
              b.begin() + static_cast<std::ptrdiff_t>(off));
  std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(off + n), width - n, uint8_t{' '});
}

// A length-prefixed string of `capacity` characters (capacity + 1 bytes).
inline std::string get_pstring(std::span<const uint8_t> b, size_t off, size_t capacity) {
  size_t n = std::min<size_t>(b[off], capacity);
  return std::string(reinterpret_cast<const char*>(b.data() + off + 1), n);
}
inline void put_pstring(std::span<uint8_t> b, size_t off, size_t capacity, std::string_view text) {
  size_t n = std::min(capacity, text.size());
  b[off] = static_cast<uint8_t>(n);
  std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), n,
              b.begin() + static_cast<std::ptrdiff_t>(off + 1));
}

}  // namespace wn
