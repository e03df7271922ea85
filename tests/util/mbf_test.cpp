/*
 * Checks how 4-byte and 8-byte floating numbers, with their exponent in the last byte, become
 * 6-byte reals, 32-bit integers and text, and how doubles are encoded back. Some tests feed raw
 * bytes and so exercise decoding alone. The range and rounding tests encode first and decode
 * after, so a failure there may lie in either direction.
 */
#include "util/mbf.h"

#include <gtest/gtest.h>

namespace wn {
namespace {

// 12345 as the host's message base keeps it: 1.5069580078125 * 2^13.
constexpr MbfSingle k12345{0x00, 0xE4, 0x40, 0x8E};
// The sign is the top bit of the third byte, so 0x40 becomes 0xC0 and nothing else changes. The
// exponent 0x8E is 142, and 142 - 129 = 13 is the power of two.
constexpr MbfSingle kMinus12345{0x00, 0xE4, 0xC0, 0x8E};

TEST(Mbf, ConversionToRealIsAMoveOfBytes) {
  EXPECT_EQ(mbf_single_to_real(MbfSingle{0x11, 0x22, 0x33, 0x44}),
            (Real6{0x44, 0, 0, 0x11, 0x22, 0x33}));
  // The exponent moves from last to first. Six bytes cannot hold eight, so the two lowest mantissa
  // bytes, 1 and 2, are dropped, while a single is padded with two zeros instead.
  EXPECT_EQ(mbf_double_to_real(MbfDouble{1, 2, 3, 4, 5, 6, 7, 8}), (Real6{8, 3, 4, 5, 6, 7}));
}

TEST(Mbf, SingleCallCount) {
  EXPECT_EQ(real_value(mbf_single_to_real(k12345)), 12345.0);
  EXPECT_EQ(mbf_single_to_long(k12345), 12345);
  EXPECT_EQ(mbf_single_to_text(k12345), "12345");
  EXPECT_EQ(mbf_single_to_long(kMinus12345), -12345);
  EXPECT_EQ(mbf_single_to_text(kMinus12345), "-12345");
  EXPECT_EQ(double_to_mbf_single(12345.0), k12345);
}

TEST(Mbf, ZeroExponentIsZeroWhateverTheMantissa) {
  const MbfSingle s{0xFF, 0xFF, 0xFF, 0x00};
  const MbfDouble dbl{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  EXPECT_EQ(real_value(mbf_single_to_real(s)), 0.0);
  EXPECT_EQ(mbf_single_to_long(s), 0);
  EXPECT_EQ(mbf_single_to_text(s), "0");
  EXPECT_EQ(mbf_double_to_long(dbl), 0);
  EXPECT_EQ(kilobytes_text(dbl), "0k");
}

TEST(Mbf, DoubleTruncatesTowardZero) {
  EXPECT_EQ(mbf_double_to_long(MbfDouble{0, 0, 0, 0, 0, 0, 0, 0x81}), 1);      // 1.0
  EXPECT_EQ(mbf_double_to_long(MbfDouble{0, 0, 0, 0, 0, 0, 0xC0, 0x81}), -1);  // -1.5
  EXPECT_EQ(mbf_double_to_long(MbfDouble{0, 0, 0, 0, 0, 0, 0x40, 0x81}), 1);   // 1.5
  // 0x8C is 140, and 140 - 129 = 11 gives 2^11 = 2048 bytes, or 2k.
  EXPECT_EQ(kilobytes_text(MbfDouble{0, 0, 0, 0, 0, 0, 0, 0x8C}), "2k");       // 2048
  // 1234567890 / 1024 is about 1205632.7; the fraction is cut, not rounded.
  EXPECT_EQ(kilobytes_text(double_to_mbf_double(1234567890.0)), "1205632k");
  // The lowest 32-bit value still converts from a double, and one step beyond either end gives 0.
  // The single conversion refuses even -2147483648.
  EXPECT_EQ(mbf_double_to_long(double_to_mbf_double(-2147483648.0)), -2147483647 - 1);
  EXPECT_EQ(mbf_double_to_long(double_to_mbf_double(2147483648.0)), 0);
  EXPECT_EQ(mbf_double_to_long(double_to_mbf_double(-2147483649.0)), 0);
}

TEST(Mbf, SingleRangeAndRounding) {
  EXPECT_EQ(mbf_single_to_long(double_to_mbf_single(1073741824.0)), 1073741824);
  EXPECT_EQ(mbf_single_to_long(double_to_mbf_single(2147483648.0)), 0);
  EXPECT_EQ(mbf_single_to_long(double_to_mbf_single(-2147483648.0)), 0);
  EXPECT_EQ(mbf_single_to_long(double_to_mbf_single(-7.75)), -7);
  // Text rounds halves away from zero, unlike the conversion to long, which truncates. A value
  // that rounds to zero shows no minus sign.
  EXPECT_EQ(mbf_single_to_text(double_to_mbf_single(2.5)), "3");
  EXPECT_EQ(mbf_single_to_text(double_to_mbf_single(-2.5)), "-3");
  EXPECT_EQ(mbf_single_to_text(double_to_mbf_single(-0.25)), "0");
  EXPECT_EQ(mbf_single_to_text(double_to_mbf_single(1099511627776.0)),
            "1099511627");  // 2^40, cut at 10
}

TEST(Mbf, EncodingRoundTripsWithinPrecision) {
  for (double v : {0.0, 1.0, -1.0, 0.5, 400.0, 65535.0, 1e9, -123456.0})
    EXPECT_EQ(real_value(mbf_double_to_real(double_to_mbf_double(v))), v) << v;
  EXPECT_EQ(double_to_mbf_single(0.0), (MbfSingle{0, 0, 0, 0}));
}

}  // namespace
}  // namespace wn
