/*
 * Converts between MBF bytes and native numbers. Reading takes two steps: the bytes are rearranged
 * into a Real6, which real_value decodes to a double, and the integer and text functions then
 * round or truncate that double. Writing goes straight from a double through one template for both
 * sizes.
 */
#include "util/mbf.h"

#include <cmath>
#include <cstdio>

#include "util/numbers.h"

namespace wn {

Real6 mbf_single_to_real(std::span<const uint8_t, 4> mbf) {
  // The exponent byte moves to the front unchanged, and the two zero bytes extend the mantissa at
  // its low end.
  return Real6{mbf[3], 0, 0, mbf[0], mbf[1], mbf[2]};
}

Real6 mbf_double_to_real(std::span<const uint8_t, 8> mbf) {
  return Real6{mbf[7], mbf[2], mbf[3], mbf[4], mbf[5], mbf[6]};
}

double real_value(const Real6& r) {
  if (r[0] == 0) return 0.0;
  // 1.fraction with 39 fraction bits, bytes 1..5 least significant first.
  uint64_t mantissa = 0;
  for (int i = 5; i >= 1; --i) mantissa = (mantissa << 8) | r[i];
  const bool negative = (mantissa >> 39) & 1;
  mantissa |= uint64_t{1} << 39;  // the hidden leading bit takes the sign's place
  // The single 00 00 20 84 gives mantissa 0xA000000000, or 1.25 * 2^39, and exponent 132, so the
  // value is 1.25 * 2^3 = 10.
  double v = std::ldexp(static_cast<double>(mantissa), r[0] - 129 - 39);
  return negative ? -v : v;
}

int32_t mbf_single_to_long(std::span<const uint8_t, 4> mbf) {
  double v = real_value(mbf_single_to_real(mbf));
  if (v < -2147483646.0 || v > 2147483647.0) return 0;
  return static_cast<int32_t>(std::trunc(v));
}

std::string mbf_single_to_text(std::span<const uint8_t, 4> mbf) {
  double v = std::round(real_value(mbf_single_to_real(mbf)));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  // A value such as -0.3 rounds to negative zero, which prints as "-0".
  if (buf[0] == '-' && buf[1] == '0' && buf[2] == 0) return "0";
  return std::string(buf).substr(0, 10);
}

int32_t mbf_double_to_long(std::span<const uint8_t, 8> mbf) {
  // Truncating before the range test lets 2147483647.5 through as 2147483647.
  double v = std::trunc(real_value(mbf_double_to_real(mbf)));
  if (v < -2147483648.0 || v > 2147483647.0) return 0;
  return static_cast<int32_t>(v);
}

std::string kilobytes_text(std::span<const uint8_t, 8> mbf) {
  return (long_to_text(mbf_double_to_long(mbf) / 1024) + "k").substr(0, 8);
}

namespace {

// v as an MBF value with `mantissa_bytes` bytes of mantissa (sign included).
template <size_t N>
std::array<uint8_t, N> to_mbf(double v) {
  constexpr int kBits = static_cast<int>(N - 1) * 8;  // mantissa bits, hidden bit included
  std::array<uint8_t, N> out{};
  if (v == 0.0 || std::isnan(v)) return out;
  const bool negative = v < 0;
  int exp = 0;
  double frac = std::frexp(std::fabs(v), &exp);  // 0.5 <= frac < 1
  uint64_t mantissa = static_cast<uint64_t>(std::llround(std::ldexp(frac, kBits)));
  // The mantissa is then exactly 2^kBits, so halving it and raising the exponent keeps the value.
  if (mantissa >> kBits) {  // rounding carried into a new bit
    mantissa >>= 1;
    ++exp;
  }
  // frexp's fraction starts at 0.5, not 1, so 128 is added rather than 129: 10 is 0.625 * 2^4,
  // giving 132.
  int biased = exp + 128;
  if (biased <= 0) return out;  // too small: zero
  if (biased > 255 || std::isinf(v)) {
    biased = 255;
    mantissa = (uint64_t{1} << kBits) - 1;
  }
  mantissa &= ~(uint64_t{1} << (kBits - 1));
  if (negative) mantissa |= uint64_t{1} << (kBits - 1);
  for (size_t i = 0; i + 1 < N; ++i) out[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  out[N - 1] = static_cast<uint8_t>(biased);
  return out;
}

}  // namespace

MbfSingle double_to_mbf_single(double v) { return to_mbf<4>(v); }
MbfDouble double_to_mbf_double(double v) { return to_mbf<8>(v); }

}  // namespace wn
