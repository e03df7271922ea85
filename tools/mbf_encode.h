#pragma once
// Encoding of numbers into the host's Microsoft Binary Format reals, for the
// sample host tree and the tests: an encoder of its own, apart from the
// door's (util/mbf), so the values the tests feed in do not come from the
// code they check.
// Exponent byte biased by 129 for a mantissa read as 1.fraction, 0 = zero;
// the sign in the top bit of the byte below the exponent.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace wn::tools {

namespace mbf_detail {
// (exponent byte, 52-bit fraction, sign) of a finite double; exponent 0 = zero.
struct Parts {
  uint8_t exponent = 0;
  uint64_t fraction = 0;
  bool negative = false;
};
inline Parts split(double v) {
  Parts p;
  if (v == 0 || !std::isfinite(v)) return p;
  uint64_t bits = std::bit_cast<uint64_t>(v);
  int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023 + 129;
  if (e < 1 || e > 255) return p;  // out of the format's range
  p.exponent = static_cast<uint8_t>(e);
  p.fraction = bits & ((uint64_t{1} << 52) - 1);
  p.negative = v < 0;
  return p;
}
}  // namespace mbf_detail

inline std::array<uint8_t, 8> mbf_double(double v) {
  auto p = mbf_detail::split(v);
  std::array<uint8_t, 8> m{};
  if (p.exponent == 0) return m;
  uint64_t f = p.fraction << 3;  // 55 bits
  for (int i = 0; i < 7; ++i) m[i] = static_cast<uint8_t>(f >> (8 * i));
  m[6] = static_cast<uint8_t>((m[6] & 0x7F) | (p.negative ? 0x80 : 0));
  m[7] = p.exponent;
  return m;
}

inline std::array<uint8_t, 4> mbf_single(double v) {
  auto p = mbf_detail::split(v);
  std::array<uint8_t, 4> m{};
  if (p.exponent == 0) return m;
  uint64_t f = p.fraction >> 29;  // 23 bits
  for (int i = 0; i < 3; ++i) m[i] = static_cast<uint8_t>(f >> (8 * i));
  m[2] = static_cast<uint8_t>((m[2] & 0x7F) | (p.negative ? 0x80 : 0));
  m[3] = p.exponent;
  return m;
}

}  // namespace wn::tools
