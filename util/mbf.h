#pragma once
// The floating-point fields of the host's files: MBF single (4 bytes) and
// MBF double (8 bytes), and the door's own 6-byte real that they convert to.
//   MBF:  mantissa least significant byte first, sign in the top bit of the
//         last mantissa byte, then the exponent byte (bias 129, 0 = zero).
//   Real: the exponent byte first, then 5 mantissa bytes, same sign rule.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace wn {

using MbfSingle = std::array<uint8_t, 4>;
using MbfDouble = std::array<uint8_t, 8>;
using Real6 = std::array<uint8_t, 6>;

Real6 mbf_single_to_real(std::span<const uint8_t, 4> mbf);
Real6 mbf_double_to_real(std::span<const uint8_t, 8> mbf);  // drops the 2 lowest mantissa bytes

// The value of a 6-byte real (exact: 40 bits of mantissa fit a double).
double real_value(const Real6& r);

// The integer part; 0 below -2147483646 or above 2147483647.
int32_t mbf_single_to_long(std::span<const uint8_t, 4> mbf);
// Rounded to the nearest whole number, at most 10 characters.
std::string mbf_single_to_text(std::span<const uint8_t, 4> mbf);
// Truncated toward zero; 0 outside the signed 32-bit range.
int32_t mbf_double_to_long(std::span<const uint8_t, 8> mbf);
// A byte count as whole kilobytes followed by "k", at most 8 characters.
std::string kilobytes_text(std::span<const uint8_t, 8> mbf);

// The other way, for writing the host's counters and for sample files: the
// nearest MBF value (the mantissa rounded; out of range gives the largest).
MbfSingle double_to_mbf_single(double v);
MbfDouble double_to_mbf_double(double v);

}  // namespace wn
