/*
 * Checks the string helpers: trimming, upper-casing, padding, replacing, searching, environment
 * flags and strings with length limits. Several of them cut their result silently at a fixed
 * length, and the tests hold those limits in place. Trimming, upper-casing and replacing change
 * the string they are given, while pad_field returns a new one.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "util/heap_strings.h"

namespace wn {
namespace {

TEST(Strings, TrimDropsBlanksAndControlCharacters) {
  std::string s = "name   \r";
  trim_right(s);
  EXPECT_EQ(s, "name");
  s = "\t\x01 x y ";
  trim_left(s);
  EXPECT_EQ(s, "x y ");
  // 0xFF is negative in a signed char, so a signed comparison with 32 would wrongly trim it.
  s = "\x7f\xff";  // above 32: kept
  trim_right(s);
  trim_left(s);
  EXPECT_EQ(s, "\x7f\xff");
}

TEST(Strings, UpperCaseTouchesOnlyAsciiLetters) {
  std::string s = "az{`\x82\x87 Zz";  // code page 437 letters stay
  upper_case(s);
  EXPECT_EQ(s, "AZ{`\x82\x87 ZZ");
}

// A negative width acts like 0. Text longer than the width is cut, and shorter text is filled with
// blanks on the right.
TEST(Strings, PadField) {
  struct Case {
    std::string in;
    int width;
    std::string out;
  } cases[] = {
      {"ABC", 5, "ABC  "},
      {"ABC", 2, "AB"},
      {"ABC", 0, ""},
      {"ABC", -4, ""},
      {"", 3, "   "},
      {std::string(100, 'x'), 90, std::string(80, 'x')},  // input and width both capped at 80
  };
  for (const auto& c : cases) EXPECT_EQ(pad_field(c.in, c.width), c.out) << c.in << "/" << c.width;
}

TEST(Strings, ReplaceTextStopsAfterTenAndCutsAt255) {
  std::string s = "aaa";
  // The search finds letters that earlier replacements put in, so it would never run out by
  // itself. Ten rounds add one letter each: 3 + 10 = 13.
  replace_text(s, "a", "aa");
  EXPECT_EQ(s, std::string(13, 'a'));

  s = "Hello NAME, NAME";
  replace_text(s, "NAME", "Bob");
  EXPECT_EQ(s, "Hello Bob, Bob");

  s = "Hello name";
  replace_text(s, "NAME", "Bob");  // case-sensitive
  EXPECT_EQ(s, "Hello name");

  s = std::string(250, '.') + "X";
  // 250 + 10 would be 260 characters; the cut at 255 leaves five of the digits.
  replace_text(s, "X", "0123456789");
  EXPECT_EQ(s, std::string(250, '.') + "01234");

  s = "abc";
  replace_text(s, "", "z");
  EXPECT_EQ(s, "abc");
}

// Positions count from 1 and name the first match; 0 means not found.
TEST(Strings, CharPosition) {
  EXPECT_EQ(char_position(',', "ab,c,"), 3);
  EXPECT_EQ(char_position('x', "abc"), 0);
  EXPECT_EQ(char_position('x', ""), 0);
}

// Only the case is forgiven: the blank in "ON " makes it off. An unset variable is off as well.
TEST(Strings, EnvFlagOnReadsTheValueUpperCased) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"ON", true},   {"on", true},   {"On", true},
               {"ON ", false}, {"OFF", false}, {"", false}};
  for (const auto& c : cases) {
    setenv("WN_TEST_FLAG", c.value, 1);
    EXPECT_EQ(env_flag_on("WN_TEST_FLAG"), c.on) << "'" << c.value << "'";
  }
  unsetenv("WN_TEST_FLAG");
  EXPECT_FALSE(env_flag_on("WN_TEST_FLAG"));
}

TEST(HeapStrings, KeepTheirCuts) {
  std::string p;
  savestr(p, std::string(300, 'x'));
  EXPECT_EQ(p.size(), 255u);
  savestr(p, "abc");
  // The added piece is cut to 128 characters on its own, which gives 131 in all.
  append_heap_string(p, std::string(200, 'y'));
  EXPECT_EQ(p, "abc" + std::string(128, 'y'));
  free_heap_string(p);
  EXPECT_TRUE(p.empty());
}

}  // namespace
}  // namespace wn
