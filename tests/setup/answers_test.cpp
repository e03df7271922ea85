/*
 * Checks how typed answers are interpreted and how single keys edit an answer line. yes_answer and
 * number_answer each get a whole line, while the editor is fed one key at a time and keeps the
 * line in its ConsoleEditor between calls. Each edit_key result says what changed, so the echo can
 * follow it.
 */
#include "setup/answers.h"

#include <gtest/gtest.h>

#include <string>

#include "setup/console_editor.h"

namespace wn::setup {
namespace {

TEST(YesAnswer, OnlyTheFirstCharacterCounts) {
  // Leading blanks are not skipped here as they are for numbers, so " y" counts as no.
  for (const char* yes : {"y", "Y", "yes", "Yo", "y n"}) EXPECT_TRUE(yes_answer(yes)) << yes;
  for (const char* no : {"", "n", "x", " y", "N"}) EXPECT_FALSE(yes_answer(no)) << no;
}

TEST(NumberAnswer, WordsBecomeSixteenBitValues) {
  struct Case {
    const char* line;
    uint16_t value;
  };
  // A signed 32-bit value is parsed first and its low 16 bits are kept: 70000 - 65536 = 4464, and
  // -2147483648 is 0x80000000, whose low half is 0. Hex after $ may use all 32 bits.
  const Case cases[] = {
      {"12", 12},      {"12 more words", 12}, {"  \t 7", 7},          {"-3", 0xFFFD},
      {"+25", 25},     {"$10", 16},           {"$ff", 255},           {"$FFFFFFFF", 0xFFFF},
      {"70000", 4464}, {"-32768", 0x8000},    {"2147483647", 0xFFFF}, {"-2147483648", 0},
      {"007", 7},
  };
  for (const Case& c : cases) {
    NumberAnswer a = number_answer(c.line);
    EXPECT_EQ(a.kind, NumberKind::kNumber) << c.line;
    EXPECT_EQ(a.value, c.value) << c.line;
  }
}

TEST(NumberAnswer, BlankLinesWaitAndOtherWordsAreBad) {
  for (const char* empty : {"", "   ", "\t"})
    EXPECT_EQ(number_answer(empty).kind, NumberKind::kEmpty) << empty;
  // 2147483648 and -2147483649 lie one step outside the signed 32-bit range, and $100000000 needs
  // a 33rd bit.
  for (const char* bad : {"12abc", "abc", "-", "+", "$", "$1g", "1.5", "2147483648", "-2147483649",
                          "$100000000", "99999999999999999999", "-$10", "1,000"})
    EXPECT_EQ(number_answer(bad).kind, NumberKind::kBad) << bad;
}

std::string type(std::string keys) {
  ConsoleEditor e;
  for (char k : keys) {
    if (edit_key(e, static_cast<uint8_t>(k)).action == EditAction::kEnter) break;
  }
  return e.line;
}

TEST(ConsoleEditor, EditsALineOfAtMost126Characters) {
  EXPECT_EQ(type("abc\bd\r"), "abd");
  EXPECT_EQ(type("\b\bx\r"), "x");
  EXPECT_EQ(type("junk\x1bkept\r"), "kept");
  EXPECT_EQ(type("\x01\xB0\xFF\r"), "\x01\xB0\xFF");
  std::string long_line(500, 'a');
  // Index 200 is past the limit, so a 'b' in the result would mean that late keys overwrite
  // earlier ones.
  long_line[200] = 'b';
  EXPECT_EQ(type(long_line + "\r"), std::string(126, 'a'));
  // A backspace at the limit makes room for one more key.
  EXPECT_EQ(type(std::string(130, 'a') + "\bz\r"), std::string(125, 'a') + "z");
}

TEST(ConsoleEditor, ReportsWhatToEcho) {
  ConsoleEditor e;
  EXPECT_EQ(edit_key(e, 'a').action, EditAction::kAdded);
  EXPECT_EQ(edit_key(e, 'b').action, EditAction::kAdded);
  EditResult esc = edit_key(e, kKeyEsc);
  EXPECT_EQ(esc.action, EditAction::kErased);
  EXPECT_EQ(esc.erased, 2u);
  EXPECT_EQ(edit_key(e, kKeyBackspace).action, EditAction::kIgnored);
  e.line.assign(kEditorLineMax, 'x');
  EXPECT_EQ(edit_key(e, 'y').action, EditAction::kIgnored);
  EXPECT_EQ(edit_key(e, kKeyEnter).action, EditAction::kEnter);
}

}  // namespace
}  // namespace wn::setup
