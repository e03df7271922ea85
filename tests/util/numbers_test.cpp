/*
 * Checks the conversions between integers and text: fixed cuts on output, a lenient reader that
 * picks digits out of any text, and a strict one for settings that reports bad input as nullopt.
 * The lenient reader answers 0 both for a real zero and for text it cannot use, so a caller who
 * must tell them apart needs parse_setting_number.
 */
#include "util/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace wn {
namespace {

TEST(NumbersToText, CutsAtEightCharacters) {
  EXPECT_EQ(long_to_text(123456789), "12345678");
  EXPECT_EQ(long_to_text(-5), "-5");
  // The sign counts toward the eight characters, so seven digits of -2147483648 remain.
  EXPECT_EQ(long_to_text(std::numeric_limits<int32_t>::min()), "-2147483");
  EXPECT_EQ(long_to_text(0), "0");
  EXPECT_EQ(int_to_text(-32768), "-32768");
  EXPECT_EQ(word_to_text(65535), "65535");
}

TEST(NumbersToText, HexWordIsFourUpperCaseDigits) {
  EXPECT_EQ(hex_word(0), "0000");
  EXPECT_EQ(hex_word(0x3F8), "03F8");
  EXPECT_EQ(hex_word(0xBEEF), "BEEF");
}

// Characters other than digits are skipped wherever they stand, the minus sign too, so "-7" reads
// as 7. Results above 2147483647 become 0.
TEST(TextToNumber, KeepsOnlyTheDigits) {
  struct Case {
    const char* text;
    int32_t number;
  } cases[] = {
      {"12,345 bytes", 12345}, {"-7", 7}, {"no digits", 0}, {"", 0}, {"2147483647", 2147483647},
      {"2147483648", 0},      // too large
      {"99999999999999", 0},  // far too large, no overflow
      {"1a2b3c", 123},
  };
  for (const auto& c : cases) EXPECT_EQ(text_to_number(c.text), c.number) << c.text;

  // Only the first 128 characters count.
  EXPECT_EQ(text_to_number(std::string(128, 'x') + "5"), 0);
  // Here the digit is the 128th character, the last one that is read.
  EXPECT_EQ(text_to_number(std::string(127, 'x') + "5"), 5);
}

// 32768 is 0x8000, which is -32768 as a signed 16-bit number, and 65537 is 0x10001, whose low word
// is 1.
TEST(TextToNumber, SixteenBitCousinsKeepTheLowBits) {
  EXPECT_EQ(text_to_int("32767"), 32767);
  EXPECT_EQ(text_to_int("32768"), -32768);
  EXPECT_EQ(text_to_int("65537"), 1);
  EXPECT_EQ(text_to_word("65535"), 65535);
  EXPECT_EQ(text_to_word("65536"), 0);
}

// Groups are counted from the right over the digits alone. A leading minus gets no comma after it,
// so "-123" stays as it is, and a trailing k is carried over unchanged.
TEST(InsertCommas, GroupsInThreesKeepingTheKAndTheSign) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"1234567", "1,234,567"},
      {"12345k", "12,345k"},
      {"999", "999"},
      {"1000", "1,000"},
      {"123k", "123k"},
      {"", ""},
      {"k", "k"},
      {"123456", "123,456"},
      {"-123", "-123"},
      {"-1234", "-1,234"},
      {"-32714", "-32,714"},
      {"-123456", "-123,456"},
      {"-1234k", "-1,234k"},
      {"-", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(insert_commas(c.in), c.out) << c.in;
}

TEST(ParseSettingNumber, SignsBlanksAndHex) {
  EXPECT_EQ(parse_setting_number("120"), 120);
  EXPECT_EQ(parse_setting_number("  -42  "), -42);
  EXPECT_EQ(parse_setting_number("+3"), 3);
  EXPECT_EQ(parse_setting_number("$3F8"), 0x3F8);
  // Hex digits may fill all 32 bits and wrap to a negative number, while a decimal above
  // 2147483647 is refused.
  EXPECT_EQ(parse_setting_number("$FFFFFFFF"), -1);
  EXPECT_EQ(parse_setting_number("12x"), std::nullopt);
  EXPECT_EQ(parse_setting_number(""), std::nullopt);
  EXPECT_EQ(parse_setting_number("-"), std::nullopt);
  EXPECT_EQ(parse_setting_number("2147483648"), std::nullopt);
  EXPECT_EQ(parse_setting_number("-2147483648"), std::numeric_limits<int32_t>::min());
}

}  // namespace
}  // namespace wn
