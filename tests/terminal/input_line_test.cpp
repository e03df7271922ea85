// Line editing and the caller's command words.

#include <string>
#include <vector>

#include "terminal/keys.h"
#include "terminal/line_input.h"
#include "terminal/prompts.h"
#include "tests/terminal/input_harness.h"

namespace wn::test {
namespace {

// Checks line editing and the splitting of command lines by queuing the keys first and then
// calling the input function, which reads them as the caller's. An answer therefore needs its own
// Enter among the keys, unless the field ends itself when full. input_command leaves the edited
// line in command_buffer, next_input_word takes one word at a time from there into input_word, and
// push_back_word puts a word back in front. Screen effects are read with sent(), which gives only
// the bytes since its last call, so a bare call before the input drops older output.
class LineInputTest : public InputTest {
 protected:
  void feed_key_file(const std::string& keys) {
    auto name = dir_ / "KEYS.TXT";
    // Binary mode keeps control codes and Enter as given. The temporary stream closes at the end
    // of this statement, so the keys are on disk before the file is opened.
    std::ofstream(name, std::ios::binary) << keys;
    assign_text_file(door(), door().in.key_file, name.string());
    ASSERT_EQ(open_text_read(door(), door().in.key_file), 0);
  }
};

// The words a typed command line gives, one next_input_word at a time.
std::vector<std::string> words_of(Door& d) {
  std::vector<std::string> words;
  // The limit of ten makes a splitter that stops consuming the buffer fail on its words instead of
  // looping for ever.
  for (int i = 0; i < 10 && !d.in.command_buffer.empty(); ++i) {
    next_input_word(d);
    words.push_back(d.in.input_word);
  }
  return words;
}

TEST_F(LineInputTest, CommandLinesSplitIntoWords) {
  struct Case {
    const char* typed;
    std::vector<std::string> words;
    bool non_stop;
  } cases[] = {
      {"y;n", {"Y", "N"}, false},
      // The trailing non-stop request is cut off and applies to what follows.
      {"y;ns", {"Y"}, true},
      {"list ns", {"LIST"}, true},
      {"ns", {"NS"}, false},
      {"a ns b", {"A", "NS", "B"}, false},
      // Two separators in a row give an empty word between them.
      {"a,,b", {"A", "", "B"}, false},
      {"a ,b", {"A", "", "B"}, false},
      {"  x   ", {"X"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Door& d = door();
    // One door serves all the cases, so the -30000 left by a non-stop case must not carry over
    // into the next.
    d.out.line_count = 1;
    type(std::string(c.typed) + "\r");
    input_command(d, 0);
    // Looked at before any word is taken: input_command itself cuts off the suffix and sets the
    // count.
    EXPECT_EQ(d.out.line_count == -30000, c.non_stop);
    EXPECT_EQ(words_of(d), c.words);
  }
}

TEST_F(LineInputTest, WordValueIsItsDigitsAndLongWordsAreCut) {
  Door& d = door();
  d.in.command_buffer = "12AB3;" + std::string(200, 'Q') + " LAST";
  next_input_word(d);
  EXPECT_EQ(d.in.input_word, "12AB3");
  // The letters are skipped and the digits joined: 12 and 3 give 123.
  EXPECT_EQ(d.in.input_value, 123);
  next_input_word(d);
  EXPECT_EQ(d.in.input_word, std::string(128, 'Q'));
  // The 72 characters beyond the cut at 128 are dropped, not returned as a word of their own.
  next_input_word(d);
  EXPECT_EQ(d.in.input_word, "LAST");
}

TEST_F(LineInputTest, PushedBackWordComesFirst) {
  Door& d = door();
  d.in.command_buffer = "B C";
  d.in.input_word = "A";
  push_back_word(d.in);
  EXPECT_EQ(d.in.command_buffer, "A B C");
  // An empty word adds nothing to the buffer, not even a separator.
  d.in.input_word.clear();
  push_back_word(d.in);
  EXPECT_EQ(d.in.command_buffer, "A B C");
}

TEST_F(LineInputTest, TabFillsToTheNextMultipleOfFour) {
  struct Case {
    std::string before, after;
  } cases[] = {{"abc", "abc "}, {"abcd", "abcd    "}, {"abcdefgh", "abcdefgh  "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    std::string s = c.before;
    type("\t\r");
    // The field length also limits a tab: from 8 characters it would reach 12, but the field stops
    // it at 10.
    input_line(door(), s, 10, true, false);
    EXPECT_EQ(s, c.after);
  }
}

TEST_F(LineInputTest, EditingKeys) {
  struct Case {
    const char* typed;
    std::string answer;
  } cases[] = {
      {"abc\b\bd\r", "ad"},
      {"abc\x7f\r", "ab"},
      {"\b\bx\r", "x"},
      {"abc\x1b"
       "de\r",
       "de"},            // ESC wipes the answer
      {"a\nb\r", "ab"},  // a line feed is nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string s;
    type(c.typed);
    input_line_plain(door(), s, 40);
    EXPECT_EQ(s, c.answer);
  }
}

TEST_F(LineInputTest, EscapeEntersSelfEndingFieldsWhenTheHostAllowsIt) {
  Door& d = door();
  d.host.pcb.esc_in_autoenter = true;
  std::string s;
  type(
      "a\x1b"
      "b");
  // With this setting ESC is stored as a character, so a, ESC and b fill the field of three and no
  // Enter is needed.
  input_line(d, s, 3, true, true);
  EXPECT_EQ(s,
            "a\x1b"
            "b");
}

TEST_F(LineInputTest, EchoOffShowsDotsAndKeepsTheText) {
  std::string s;
  type("Secret\r");
  sent();
  input_line(door(), s, 20, false, false);
  EXPECT_EQ(s, "Secret");
  std::string shown = sent();
  EXPECT_NE(shown.find("......"), std::string::npos);
  EXPECT_EQ(shown.find("Secret"), std::string::npos);
}

TEST_F(LineInputTest, AutoEnterEndsAFullFieldAndLeavesTheRestWaiting) {
  Door& d = door();
  std::string s;
  type("abcdef");
  input_line(d, s, 3, true, true);
  EXPECT_EQ(s, "abc");
  // The fourth key was not swallowed by the full field and is the next one read.
  EXPECT_EQ(get_key(d), 'd');
}

TEST_F(LineInputTest, FilteredCharactersNeverEnterTheAnswer) {
  Door& d = door();
  // The codes the host's filter lets through.
  auto passes = [](int c) {
    return c == 8 || c == 9 || c == 13 || (c >= 27 && c <= 29) || (c >= 31 && c <= 127) ||
           (c >= 169 && c <= 223) || (c >= 247 && c <= 250);
  };
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(filter_input_char(static_cast<uint8_t>(c), d.host.pcb.keep_all_input), passes(c))
        << c;
  }

  std::string s;
  // Of the high codes here only 0xB3 (179) lies in a passing range, 169 to 223; 0x80, 0xE0 and
  // 0xFE (128, 224 and 254) are dropped.
  type(
      "a\x80"
      "b\xe0"
      "c\xb3"
      "d\xfe\r");
  input_line_plain(d, s, 40);
  EXPECT_EQ(s,
            "abc\xb3"
            "d");

  // The host may let everything in.
  d.host.pcb.keep_all_input = true;
  type("a\x80\xe0\r");
  // The answer still holds the previous text here; input_line_plain starts empty, whereas
  // input_line keeps what it is given.
  input_line_plain(d, s, 40);
  EXPECT_EQ(s, "a\x80\xe0");
}

TEST_F(LineInputTest, ControlKeysFlashThreeArrows) {
  std::string s;
  type(
      "a\x01"
      "b\r");
  sent();
  input_line_plain(door(), s, 40);
  EXPECT_EQ(s, "ab");
  // After the arrows come three backspaces, three blanks and three backspaces, which wipe them and
  // return the cursor to its place.
  EXPECT_NE(sent().find("\x18\x18\x18\b\b\b   \b\b\b"), std::string::npos);
}

TEST_F(LineInputTest, FullFieldRefusesWithBeepAndArrow) {
  std::string s;
  type(std::string(76, 'x') + "\r");
  sent();
  input_line_plain(door(), s, 75);
  EXPECT_EQ(s, std::string(75, 'x'));
  std::string shown = sent();
  // Only the 76th character is refused, hence one beep.
  EXPECT_EQ(count_of(shown, "\a\x18\b \b"), 1u);
}

TEST_F(LineInputTest, FloodOfKeysNeverGrowsTheCommandBuffer) {
  Door& d = door();
  // Every byte value, then ten thousand more characters.
  std::string flood;
  for (int c = 1; c < 256; ++c) {
    // Left out are Enter, which would end the line early, Ctrl-K (11), which aborts, and the
    // end-of-input character (227).
    if (c != 13 && c != 11 && c != 227) flood.push_back(static_cast<char>(c));
  }
  flood += std::string(10000, 'k');
  type(flood + "\r");
  input_command(d, 1);
  EXPECT_EQ(d.in.command_buffer.size(), 255u);
  EXPECT_LE(d.out.key_stash.size(), 255u);
  EXPECT_LE(d.out.current_line.size(), 255u);
  EXPECT_FALSE(d.host.call_ending);
}

TEST_F(LineInputTest, EndingCallGivesTheEndOfInputCharacter) {
  Door& d = door();
  d.host.call_ending = true;
  std::string s = "partial";
  input_line(d, s, 40, true, false);
  // The partial answer is replaced, not extended, so code that asked can tell an ended call from a
  // real answer.
  EXPECT_EQ(s, "\xe3");
}

TEST_F(LineInputTest, PriorContentsAreShownAndKept) {
  Door& d = door();
  d.out.current_line = "Name? ";
  std::string s = "Jo";
  type("e\r");
  input_line(d, s, 20, true, false);
  EXPECT_EQ(s, "Joe");
  // current_line mirrors the screen line: the prompt, the prior "Jo" and the typed "e".
  EXPECT_EQ(d.out.current_line, "Name? Joe");
}

TEST_F(LineInputTest, AbortRedisplaysThePrompt) {
  Door& d = door();
  d.out.current_line = "Your name? ";
  d.out.line_count = 9000;  // as the caller's Ctrl-K leaves it
  // Aborted output: every wait answers Ctrl-K at once.
  EXPECT_EQ(get_key(d), kKeyAborted);
  // Asking twice shows that a wait does not clear the abort; the line input below does, by setting
  // the count back to 1.
  EXPECT_EQ(get_key(d), kKeyAborted);
  type("Ann\r");
  sent();
  std::string s;
  input_line_plain(d, s, 20);
  EXPECT_EQ(s, "Ann");
  // The abort is shown, then the prompt again.
  EXPECT_EQ(sent().rfind("^K\r\n\rYour name? ", 0), 0u);
  EXPECT_EQ(d.out.line_count, 1);

  // Ctrl-K in the middle of typing: the prompt and the answer so far again.
  // (Keys from a key file, which an abort does not throw away.)
  feed_key_file(
      "ab\x0b"
      "c\r");
  // Set afresh so the redisplayed line does not depend on what the first answer left there.
  d.out.current_line = "Your name? ";
  input_line_plain(d, s, 20);
  EXPECT_EQ(s, "abc");
  std::string shown = sent();
  EXPECT_NE(shown.find("^K\r\n\rYour name? ab"), std::string::npos) << shown;
}

}  // namespace
}  // namespace wn::test
