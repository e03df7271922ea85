// The stat prompt and screen end to end: the built door on a sample board,
// the test playing the caller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

// The stat prompt, then the title, the greeting and the presence line.
void stats_only(const WallBoard& board, int16_t design) {
  DoorConfig c = board.config();
  c.set_show_wall(false);
  c.set_show_stats(true);
  c.set_stats_design(design);
  board.set_config(c);
}

// Runs the door, answering the stat prompt with `answer` and the closing
// prompt with Enter when it comes; everything the caller received.
std::string run(const WallBoard& board, const std::string& answer, bool closing_prompt) {
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  std::string seen = caller.read_until("advance past stats");
  EXPECT_NE(seen.find("advance past stats"), std::string::npos) << seen;
  caller.send(answer);
  if (closing_prompt) {
    seen = caller.read_until("Enter");
    EXPECT_NE(seen.find("Enter"), std::string::npos) << seen;
    caller.send("\r");
  }
  EXPECT_TRUE(caller.wait_for_hang_up());
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  return caller.transcript();
}

size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(StatsEndToEnd, AnswerASkipsToTheConferenceLine) {
  WallBoard board;
  stats_only(board, 1);
  std::string seen = run(board, "a\r", false);
  size_t prompt = seen.find("advance past stats");
  size_t joined = seen.find("] has been joined.");
  ASSERT_NE(joined, std::string::npos) << seen;
  EXPECT_EQ(seen.substr(prompt, joined - prompt).find("\x1b[2J"), std::string::npos);
}

TEST(StatsEndToEnd, EnterShowsDesignOneWithItsTwelveValues) {
  WallBoard board;
  stats_only(board, 1);
  std::string seen = run(board, "\r", true);
  // The caller's cursor is placed for each value, in the table's order,
  // then at row 23 for the closing prompt.
  const std::vector<std::string> places = {"3;4f",  "6;49f",  "7;52f",  "8;53f",  "9;52f",  "10;53f", "11;52f",
                                           "12;52f", "17;50f", "18;52f", "19;50f", "19;62f", "20;53f", "23;1f"};
  size_t at = seen.find("\x1b[2J");
  ASSERT_NE(at, std::string::npos);
  for (const std::string& p : places) {
    size_t next = seen.find("\x1b[" + p, at);
    EXPECT_NE(next, std::string::npos) << p;
    if (next != std::string::npos) at = next;
  }
  // The name, in the values' colour (red on grey), right at its place.
  size_t name = seen.find("\x1b[6;49f");
  ASSERT_NE(name, std::string::npos);
  const std::string want = "\x1b[6;49f\x1b[0;31;47mALICE ARCHER\x1b[7;52f";
  EXPECT_EQ(seen.substr(name, want.size()), want);
  EXPECT_LT(seen.find("\x1b[23;1f"), seen.find("] has been joined."));
}

TEST(StatsEndToEnd, AnotherDesignNumberShowsOnlyTheClosingPrompt) {
  for (int16_t design : std::initializer_list<int16_t>{0, 6}) {
    SCOPED_TRACE(design);
    WallBoard board;
    stats_only(board, design);
    std::string seen = run(board, "\r", true);
    size_t from = seen.find("advance past stats");
    size_t to = seen.find("] has been joined.");
    std::string screen = seen.substr(from, to - from);
    EXPECT_EQ(count_of(screen, "\x1b[2J"), 2u);
    EXPECT_EQ(screen.find(";49f"), std::string::npos);
    EXPECT_NE(screen.find("Enter"), std::string::npos);
  }
}

}  // namespace
}  // namespace wn::test
