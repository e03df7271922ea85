// The stat prompt and screen end to end: the built door on a sample board,
// the test playing the caller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/wall_board.h"
#include "tests/support/caller_terminal.h"
#include "tests/support/text_count.h"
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
  const std::vector<std::string> places = {"3;4f",   "6;49f",  "7;52f",  "8;53f",  "9;52f",
                                           "10;53f", "11;52f", "12;52f", "17;50f", "18;52f",
                                           "19;50f", "19;62f", "20;53f", "23;1f"};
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

// Every design on the screens callers have: 24 and 25 rows, a terminal that
// homes on the clear and one that does not. The labels stand where the
// design's table says, and each value the door placed is there in full.
TEST(StatsEndToEnd, EveryDesignLinesUpOnEveryScreen) {
  struct Label {
    int row, column;
    const char* text;
  };
  // clang-format off
  const std::vector<std::vector<Label>> labels = {
      {{3, 36, "- User Logon Status -"}, {6, 41, "Handle:"}, {7, 41, "User Note:"},
       {8, 41, "Home Phone:"}, {9, 41, "Time Left:"}, {10, 41, "Sec. Level:"},
       {11, 41, "Exp. Date:"}, {12, 41, "On Node #:"}, {17, 41, "Uploads:"},
       {18, 41, "Downloads:"}, {19, 41, "Last on:"}, {19, 59, "at"}, {20, 41, "Next Event:"}},
      {{3, 43, "- Logon User Statistics -"}, {5, 40, "Handle"}, {6, 40, "User Note"},
       {7, 40, "Data Phone"}, {8, 40, "Voice Phone"}, {9, 40, "Time Left"},
       {10, 40, "Next Event"}, {11, 40, "# Times on"}, {12, 40, "U/L Bytes"},
       {13, 40, "U/L Files"}, {14, 40, "D/L Bytes"}, {15, 40, "D/L Files"},
       {16, 40, "Security Lvl"}, {17, 40, "On Node"}},
      {{15, 4, "Handle"}, {16, 4, "User Note"}, {17, 4, "Main Level"}, {18, 4, "Data Phone"},
       {19, 4, "Voice Phone"}, {20, 4, "Next Event"}, {21, 4, "Times On"},
       {15, 38, "Exp. Date"}, {16, 38, "Node Number"}, {17, 38, "Uploads"},
       {18, 38, "Downloads"}, {19, 38, "Time Left"}, {20, 38, "Last Call"}, {21, 38, "Last At"}},
      {{5, 29, "Handle......"}, {6, 29, "User Note..."}, {7, 29, "Sec. Level.."},
       {8, 29, "Exp. Date..."}, {9, 29, "Voice Phone."}, {10, 29, "Data Phone.."},
       {11, 29, "Next Event.."}, {12, 29, "Uploads....."}, {13, 29, "Downloads..."},
       {14, 29, "On Node #..."}, {15, 29, "Last On....."}, {15, 50, "at"},
       {16, 29, "Time Left..."}, {17, 29, "You are caller #"}},
  };
  // clang-format on
  using Style = CallerTerminal::Style;
  for (int design = 1; design <= 4; ++design) {
    WallBoard board;
    stats_only(board, static_cast<int16_t>(design));
    const std::string seen = run(board, "\r", true);
    const size_t from = seen.find("\x1b[2J");
    const size_t to = seen.find("Press", from);
    ASSERT_NE(to, std::string::npos) << design;
    const std::string screen = seen.substr(from, to - from);

    // The values as the door placed them: a position, a colour, the text.
    struct Value {
      int row, column;
      std::string text;
    };
    std::vector<Value> values;
    for (size_t at = screen.find("f\x1b[0;"); at != std::string::npos;
         at = screen.find("f\x1b[0;", at + 1)) {
      size_t open = screen.rfind("\x1b[", at);
      int row = 0, column = 0;
      if (std::sscanf(screen.c_str() + open, "\x1b[%d;%df", &row, &column) != 2) continue;
      size_t text = screen.find('m', at) + 1;
      values.push_back({row, column, screen.substr(text, screen.find('\x1b', text) - text)});
    }
    EXPECT_GE(values.size(), 12u) << design;

    for (int rows : {24, 25}) {
      for (Style style : {Style::ansi_bbs, Style::xterm}) {
        SCOPED_TRACE(testing::Message() << "design " << design << ", " << rows << " rows, "
                                        << (style == Style::xterm ? "xterm" : "ANSI-BBS"));
        CallerTerminal term(rows, style);
        // What was on the screen before must not matter.
        term.feed("\x1b[12;30Hleft over");
        term.feed(screen);
        for (const Label& l : labels[static_cast<size_t>(design - 1)]) {
          const std::string want(l.text);
          EXPECT_EQ(term.text_at(l.row, l.column, want.size()), want) << l.row << ";" << l.column;
        }
        for (const Value& v : values) {
          EXPECT_EQ(term.text_at(v.row, v.column, v.text.size()), v.text)
              << v.row << ";" << v.column;
        }
      }
    }
  }
}

// A caller who types ahead on a socket: the Enter for the stat prompt, the
// one for the stat screen, the answer to the wall's question and the note
// all in one write. Every key reaches the prompt it was typed for.
TEST(StatsEndToEnd, KeysTypedAheadThroughTheStatScreenReachTheWall) {
  for (const char* answer : {"\r", "a"}) {
    SCOPED_TRACE(answer);
    WallBoard board;
    DoorConfig c = board.config();
    c.set_show_stats(true);
    c.set_stats_design(1);
    board.set_config(c);
    VirtualCaller caller(VirtualCaller::Kind::socket);
    DoorProcess door(caller, board.door());
    caller.read_until("advance past stats");
    // After "a" (skip the screen) its Enter; after Enter the screen's own.
    caller.send(std::string(answer) + "\ry\rTyped ahead\r");
    EXPECT_NE(caller.read_until("Your wallnote has been added! ").find("has been added"),
              std::string::npos)
        << caller.transcript();
    EXPECT_EQ(door.wait_exit(), 0) << door.output();
    const std::string wall = WallBoard::read(board.wall_file());
    EXPECT_TRUE(wall.ends_with("Typed ahead\r\n")) << wall;
  }
}

}  // namespace
}  // namespace wn::test
