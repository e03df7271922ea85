// The new-user list, the presence line and the node panel end to end: the
// built door on sample boards, the test playing the caller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp437.h"
#include "tests/e2e/screens_call.h"
#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

// No questions: the title, the greeting, the lists asked for, the presence
// line (and the node panel on a multi-node board). No More prompts either.
void lists_only(const WallBoard& board, bool new_users) {
  DoorConfig c = board.config();
  c.set_show_wall(false);
  c.set_show_new_users(new_users);
  c.set_new_user_list_security(0);
  c.set_new_user_security(10);
  board.set_config(c);
  UserRecord u = board.user(2);
  u.set_page_length(0);
  board.set_user(2, u);
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ListsEndToEnd, NewUsersOfTheNewUserLevelOnly) {
  WallBoard board({"--users", "8", "--unvalidated", "3"});
  lists_only(board, true);
  // Records 6..8 wait at level 10; two others just beside that level.
  for (auto [record, level] : {std::pair{4, 9}, std::pair{5, 11}}) {
    UserRecord u = board.user(record);
    u.set_security_level(static_cast<uint8_t>(level));
    board.set_user(record, u);
  }
  std::string text = plain(call(board));
  size_t at = text.find("New Users waiting to be validated");
  ASSERT_NE(at, std::string::npos) << text;
  for (int n = 1; n <= 3; ++n) {
    // Numbered in file order: line n is record 5 + n, its name's words capitalised.
    std::string name = board.user(5 + n).user_name();
    name = name.substr(0, name.find("  "));
    for (size_t i = 1; i < name.size(); ++i)
      if (name[i - 1] != ' ')
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    size_t line = text.find(" [" + std::to_string(n) + "]∙" + name + " from ", at);
    ASSERT_NE(line, std::string::npos) << n << " " << name << text;
    at = line;
  }
  EXPECT_EQ(text.find(" [4]∙"), std::string::npos);
  EXPECT_EQ(text.find("No New Users"), std::string::npos);
}

TEST(ListsEndToEnd, PresenceLineHomeAndAway) {
  for (bool home : {true, false}) {
    SCOPED_TRACE(home);
    WallBoard board;
    lists_only(board, false);
    DoorConfig c = board.config();
    c.set_sysop_home_text("The SysOp is in, page him now!");  // 30 characters
    c.set_sysop_away_text("Gone fishing");
    board.set_config(c);
    std::string sys = WallBoard::read(board.path("PCB/PCBOARD.SYS"));
    sys.replace(DoorFile::kPageBell, 2, home ? "-1" : " 0");
    WallBoard::write(board.path("PCB/PCBOARD.SYS"), sys);

    std::string text = plain(call(board));
    if (home) {
      size_t bar = text.find(" " + repeat("▄", 36) +
                             "\r\n    The SysOp is in, page him now!   \r\n " + repeat("▀", 36));
      ASSERT_NE(bar, std::string::npos) << text;
      // On a single node only the door's last line end follows the bar.
      EXPECT_EQ(text.substr(bar + 1 + 36 * 3 + 2 + 37 + 2 + 1 + 36 * 3), "\r\n");
    } else {
      size_t bar = text.find(" " + repeat("▄", 18) + "\r\n    Gone fishing   \r\n " +
                             repeat("▀", 18) + "\r\n");
      ASSERT_NE(bar, std::string::npos) << text;
      EXPECT_EQ(text.substr(bar + 1 + 18 * 3 + 2 + 19 + 2 + 1 + 18 * 3), "\r\n\r\n");
    }
  }
}

TEST(ListsEndToEnd, NodePanelShowsTheNodesInUse) {
  WallBoard board({"--nodes", "5", "--node-states", "DEP_U"});
  lists_only(board, false);
  // Node 5's slot is not in use: its number field starts with a blank.
  std::string nodes = WallBoard::read(board.path("PCB/MAIN/NODES.DAT"));
  nodes[4 * 53 + 2] = ' ';
  WallBoard::write(board.path("PCB/MAIN/NODES.DAT"), nodes);

  std::string text = plain(call(board));
  size_t at = text.find(" Current Node Status\r\n");
  ASSERT_NE(at, std::string::npos) << text;
  std::string panel = text.substr(at);
  EXPECT_NE(panel.find(" [ Node 1 ] Running a Door        Alice Archer - Springfield, Il\r\n"),
            std::string::npos)
      << panel;
  EXPECT_NE(panel.find(" [ Node 2 ] Entering a Message    "), std::string::npos) << panel;
  EXPECT_NE(panel.find(" [ Node 3 ] Logging Onto System   "), std::string::npos) << panel;
  EXPECT_NE(panel.find(" [ Node 4 ] Waiting for Caller    "), std::string::npos) << panel;
  EXPECT_EQ(panel.find("Node 5"), std::string::npos) << panel;
}

}  // namespace
}  // namespace wn::test
