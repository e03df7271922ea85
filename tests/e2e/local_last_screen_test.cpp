// A call at the console (LOCAL) on a real terminal: tmux here, on a server
// of the test's own. When the door ends and the terminal gets its own
// screen back, the door's last screen (the presence line, the node panel)
// is still there to read.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/sample_bbs.h"

namespace wn::test {
namespace {

using namespace std::chrono_literals;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(LocalLastScreen, StaysOnTheTerminalAfterTheDoorEnds) {
  if (std::system("command -v tmux > /dev/null") != 0) GTEST_SKIP() << "tmux is not installed";
  SampleBbs board({"--drive", "C", "--nodes", "3", "--screens", "off"});
  const std::string tmux = "tmux -L wallnote-test-" + std::to_string(getpid()) + " -f /dev/null";
  const std::string door = "cd '" + board.door_dir() + "' && DOSDRIVE_C='" + board.root() + "' '" +
                           std::string(WN_BUILD_DIR) +
                           "/wallnote' WALLNOTE.CNF 'C:\\PCB' LOCAL; echo DOOR ENDED $?; sleep 120";
  ASSERT_EQ(std::system((tmux + " new-session -d -x 80 -y 25 \"" + door + "\"").c_str()), 0);
  const std::string server = run(tmux + " display -p '#{pid}'");

  std::string pane;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (pane.find("DOOR ENDED") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    pane = run(tmux + " capture-pane -p");
  }
  if (const int pid = std::atoi(server.c_str()); pid > 0) kill(pid, SIGTERM);

  ASSERT_NE(pane.find("DOOR ENDED 0"), std::string::npos) << pane;
  const size_t panel = pane.find("Current Node Status");
  const size_t presence = pane.find("The SysOp is away");
  EXPECT_NE(presence, std::string::npos) << pane;
  EXPECT_NE(panel, std::string::npos) << pane;
  EXPECT_LT(presence, panel) << pane;
  EXPECT_LT(pane.find("[ Node 3 ] Waiting for Caller"), pane.find("DOOR ENDED")) << pane;
}

}  // namespace
}  // namespace wn::test
