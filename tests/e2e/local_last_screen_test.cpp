// A call at the console (LOCAL) on a real terminal: tmux here, on a server
// of the test's own. When the door ends and the terminal gets its own
// screen back, the door's last screen (the presence line, the node panel)
// is still there to read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/sample_bbs.h"
#include "tests/support/tmux_pane.h"

namespace wn::test {
namespace {

TEST(LocalLastScreen, StaysOnTheTerminalAfterTheDoorEnds) {
  if (std::system("command -v tmux > /dev/null") != 0) GTEST_SKIP() << "tmux is not installed";
  SampleBbs board({"--drive", "C", "--nodes", "3", "--screens", "off"});
  const std::string script = board.root() + "/call.sh";
  std::ofstream(script)
      << "cd '" << board.door_dir() << "' && DOSDRIVE_C='" << board.root() << "' '" << WN_BUILD_DIR
      << "/wallnote' WALLNOTE.CNF 'C:\\PCB' LOCAL; echo DOOR ENDED $?; sleep 120\n";
  Pane pane(board.root());
  ASSERT_TRUE(pane.start(script));
  ASSERT_TRUE(pane.shows("DOOR ENDED")) << pane.screen();
  const std::string seen = pane.screen();

  ASSERT_NE(seen.find("DOOR ENDED 0"), std::string::npos) << seen;
  const size_t panel = seen.find("Current Node Status");
  const size_t presence = seen.find("The SysOp is away");
  EXPECT_NE(presence, std::string::npos) << seen;
  EXPECT_NE(panel, std::string::npos) << seen;
  EXPECT_LT(presence, panel) << seen;
  EXPECT_LT(seen.find("[ Node 3 ] Waiting for Caller"), seen.find("DOOR ENDED")) << seen;
}

}  // namespace
}  // namespace wn::test
