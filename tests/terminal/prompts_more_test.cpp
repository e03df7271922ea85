// The More prompt, the pause prompts and the function security check.

#include <string>

#include "terminal/function_table.h"
#include "terminal/prompts.h"
#include "tests/terminal/input_harness.h"

namespace wn::test {
namespace {

// Each test arranges the counters that more_check and the pause prompts read, queues the caller's
// keys with type, then calls the prompt. The keys have to be queued first because the prompt reads
// its answer inside the call.
class PromptsTest : public InputTest {
 protected:
  // A listing that has filled the caller's page, with words typed ahead.
  void at_page_end() {
    // A line count of 11 on a page length of 10 is one past the page, the lowest count that
    // prompts. The two words stand for type-ahead, so a test can see whether the prompt used them
    // up or left them alone.
    Door& d = door();
    d.host.user.set_page_length(10);
    d.out.line_count = 11;
    d.in.command_buffer = "LATER";
    d.in.input_word = "NOW";
  }
};

// The line count carries the answer on to later checks. 1 starts a fresh page, 1000 makes later
// checks stop without asking, and -30000 after NS lies so far below any page length that the
// listing runs on.
TEST_F(PromptsTest, MoreAnswers) {
  struct Case {
    const char* typed;
    bool stop;
    int16_t line_count;
    const char* command_buffer;  // after the prompt
    int prompts;
  } cases[] = {
      {"\r", false, 1, "LATER", 1},
      {"y\r", false, 1, "LATER", 1},
      {"yes\r", false, 1, "LATER", 1},
      {"ns\r", false, -30000, "LATER", 1},
      {"n\r", true, 1000, "LATER", 1},
      // A word that is no answer stops the listing and is kept as the next command.
      {"wall\r", true, 1000, "WALL", 1},
      {"n;g\r", true, 1000, "G", 1},
      // Help, then the question again.
      {"?\ry\r", false, 1, "LATER", 2},
      {"f\r\r", false, 1, "LATER", 2},
  };
  // All cases share one door, so at_page_end has to restore the counters and the typed-ahead words
  // on each pass.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Door& d = door();
    at_page_end();
    type(c.typed);
    // Takes away output from before the prompt, so that the count of "More:" below covers this
    // case alone.
    sent();
    EXPECT_EQ(more_check(d), c.stop);
    EXPECT_EQ(d.out.line_count, c.line_count);
    EXPECT_EQ(d.in.command_buffer, c.command_buffer);
    // The word already being worked on survives every answer. Only the command buffer may change,
    // as with "n;g", where the n stops the listing and G stays behind as the next command.
    EXPECT_EQ(d.in.input_word, "NOW");
    EXPECT_EQ(count_of(sent(), "More:"), static_cast<size_t>(c.prompts));
    EXPECT_FALSE(d.host.call_ending);
  }
}

TEST_F(PromptsTest, MorePromptShowsTimeLeftAndRestoresTheColour) {
  Door& d = door();
  d.host.graphics_on = true;
  at_page_end();
  // A colour unlike those of the prompt itself, so that the checks at the end can tell a real
  // restore from a leftover prompt colour.
  d.out.current_colour = "\x1b[0;1;36m";
  type("\r");
  sent();
  EXPECT_FALSE(more_check(d));
  std::string shown = sent();
  // rfind with position 0 can match only at the start of the text, so this asks whether the output
  // begins with the whole prompt, colour codes included.
  EXPECT_EQ(
      shown.rfind("\x1b[0;1;33m(\x1b[0;1;31m60 left\x1b[0;1;33m) \x1b[0;1;33mMore: \x1b[0;1;32m"
                  "(Enter) or (Y)es, (N)o, (NS)non-stop? ",
                  0),
      0u)
      << shown;
  EXPECT_EQ(d.out.current_colour, "\x1b[0;1;36m");
  // The restoring sequence is 9 characters long with its escape, and it has to be the last thing
  // sent.
  EXPECT_EQ(shown.substr(shown.size() - 9), "\x1b[0;1;36m");

  // Locally the time is not shown.
  d.host.door_mode = DoorMode::local;
  // The first answer reset the line count to 1, so the page has to be filled again or no prompt
  // would come.
  at_page_end();
  type("\r");
  EXPECT_FALSE(more_check(d));
  EXPECT_EQ(sent().find("left"), std::string::npos);
}

// 25 wrong answers are queued, more than the limit, so the prompt gives up before the keys run
// out. It then stops the listing, ends the call and logs the reason once.
TEST_F(PromptsTest, TwentyWrongAnswersEndTheCall) {
  Door& d = door();
  at_page_end();
  // A count that is not zero shows that the prompt's own errors neither add to the caller's
  // earlier ones nor clear them.
  d.in.input_error_count = 7;
  std::string garbage;
  for (int i = 0; i < 25; ++i) garbage += "f\r";
  type(garbage);
  EXPECT_TRUE(more_check(d));
  EXPECT_TRUE(d.host.call_ending);
  EXPECT_EQ(count_of(caller_log(), "Excessive Input Errors!"), 1u);
  EXPECT_EQ(d.in.input_error_count, 7);
}

// The prompt needs a line count above the page length: 24 on 23 asks, 23 on 23 does not. A page
// length of 5 turns paging off even at 100 lines, while 6 still pages. no_pause and a negative
// count also keep it quiet.
TEST_F(PromptsTest, WhenTheMorePromptAppears) {
  struct Case {
    int page_length;
    int16_t line_count;
    bool no_pause;
    bool prompts;
  } cases[] = {
      {23, 24, false, true}, {23, 23, false, false}, {5, 100, false, false},
      {6, 7, false, true},   {23, 24, true, false},  {23, -29000, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page_length << " " << c.line_count);
    Door& d = door();
    d.host.user.set_page_length(static_cast<uint8_t>(c.page_length));
    d.host.no_pause = c.no_pause;
    d.out.line_count = c.line_count;
    type("\r");
    sent();
    EXPECT_FALSE(more_check(d));
    EXPECT_EQ(sent().find("More:") != std::string::npos, c.prompts);
    // A case without a prompt leaves its Enter unread, and that key would otherwise be waiting for
    // the next case.
    d.keyboard.clear();
  }
}

// Counts from 1000 up mean that the listing was stopped or aborted, and a call that is ending
// stops it at any count. No key is queued because nothing may be asked.
TEST_F(PromptsTest, StoppedOrAbortedListingsStopWithoutAsking) {
  Door& d = door();
  for (int count : {1000, 1999, 2000, 8000}) {
    SCOPED_TRACE(count);
    d.out.line_count = static_cast<int16_t>(count);
    EXPECT_TRUE(more_check(d));
  }
  d.out.line_count = 1;
  d.host.call_ending = true;
  EXPECT_TRUE(more_check(d));
  EXPECT_EQ(sent().find("More:"), std::string::npos);
}

// Three lines would not fill a page of 10, but with cursor_moved set the cursor's row 15 is what
// counts, and 15 is past 10. The prompt clears the flag, so the second half has to set it again.
TEST_F(PromptsTest, CursorPlacedScreensCountByTheCursorRow) {
  Door& d = door();
  d.host.user.set_page_length(10);
  d.screen.move_cursor(1, 15);
  d.out.cursor_moved = true;
  d.out.line_count = 3;
  type("\r");
  EXPECT_FALSE(more_check(d));
  EXPECT_NE(sent().find("More:"), std::string::npos);
  EXPECT_FALSE(d.out.cursor_moved);

  // Not on the window's last row.
  d.screen.move_cursor(1, 23);
  d.out.cursor_moved = true;
  d.out.line_count = 3;
  EXPECT_FALSE(more_check(d));
  EXPECT_EQ(d.out.line_count, 3);
}

TEST_F(PromptsTest, PressEnterEmptiesTheTypeAhead) {
  Door& d = door();
  d.in.command_buffer = "X Y";
  d.in.input_word = "W";
  type("\r");
  sent();
  press_enter(d);
  EXPECT_EQ(d.in.command_buffer, "");
  EXPECT_EQ(d.in.input_word, "");
  EXPECT_NE(sent().find("Press (Enter) to continue: "), std::string::npos);
  EXPECT_EQ(d.out.line_count, 1);
}

// A pause needs a caller who is not an expert and a count above 1. At 1 nothing has been listed
// since the last page start, and 1000 marks a listing the caller has already stopped.
TEST_F(PromptsTest, PauseAfterListingOnlyForNoviceCallersAfterSomeLines) {
  struct Case {
    char expert;
    int16_t line_count;
    bool no_pause;
    bool pauses;
  } cases[] = {
      {'N', 5, false, true},     {'Y', 5, false, false}, {'N', 1, false, false},
      {'N', 1000, false, false}, {'N', 5, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expert << " " << c.line_count);
    Door& d = door();
    d.host.user.set_expert(c.expert);
    d.host.no_pause = c.no_pause;
    d.out.line_count = c.line_count;
    type("\r");
    sent();
    pause_after_listing(d);
    EXPECT_EQ(sent().find("Press (Enter)") != std::string::npos, c.pauses);
    d.keyboard.clear();
  }
}

// Two lines on a page of 20 would pass without a question and more_check would return false. The
// true result shows that force_more brought up the prompt and that the n was read.
TEST_F(PromptsTest, ForceMorePromptsAtTheNextCheck) {
  Door& d = door();
  d.host.user.set_page_length(20);
  d.out.line_count = 2;
  force_more(d);
  type("n\r");
  EXPECT_TRUE(more_check(d));
}

TEST_F(PromptsTest, SecurityRefusesWithTheCallersWord) {
  Door& d = door();
  d.host.security = 10;
  // The door's own table lets everyone with security 0 or more in.
  for (int code = '0'; code <= '['; ++code) {
    EXPECT_TRUE(security_allows(d, static_cast<FunctionCode>(code)));
    EXPECT_EQ(static_cast<int>(d.in.current_function), code);
  }

  // Raising the minimum to 20 puts this function out of reach of the caller's security of 10.
  function_entry(d.in.function_table, static_cast<FunctionCode>('5'))->min_security = 20;
  d.in.input_word = "STATS";
  d.in.command_buffer = "MORE WORDS";
  sent();
  EXPECT_FALSE(security_allows(d, static_cast<FunctionCode>('5')));
  // The refused word is quoted in the message and then dropped with the rest of the typed-ahead
  // line, so none of it runs as a later command. The current function falls back to last.
  EXPECT_EQ(d.in.input_word, "");
  EXPECT_EQ(d.in.command_buffer, "");
  EXPECT_NE(sent().find("Sorry, (STATS) is not available at your security level."),
            std::string::npos);
  EXPECT_NE(caller_log().find("      Sorry, (STATS) is not available at your security level."),
            std::string::npos);
  EXPECT_EQ(d.in.current_function, FunctionCode::last);
}

// The x and the Enter make up one answer, so prompt_line returns and the function chosen before
// the wait can be compared.
TEST_F(PromptsTest, KeyWaitKeepsTheCurrentFunction) {
  Door& d = door();
  select_function(d, static_cast<FunctionCode>('3'));
  type("x");
  std::string s;
  type("\r");
  prompt_line(d, "Q?", "");
  EXPECT_EQ(d.in.current_function, static_cast<FunctionCode>('3'));
}

}  // namespace
}  // namespace wn::test
