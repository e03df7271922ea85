// Programs run from the door keep nothing of it but what they are given.

#include "platform/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace wn::platform {
namespace {

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/wn-process-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  int sh(const std::string& script, std::vector<int> keep = {}) {
    ChildProgram p;
    p.argv = {"/bin/sh", "-c", script};
    p.keep_fds = std::move(keep);
    return run_program(p);
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path dir_;
};

TEST_F(ProcessTest, OnlyTheKeptDescriptorsReachTheChild) {
  int kept[2], dropped[2];
  ASSERT_EQ(pipe(kept), 0);
  ASSERT_EQ(pipe(dropped), 0);  // neither close-on-exec
  const std::string out = (dir_ / "FDS").string();
  // (The listing goes to a file opened by exec, which leaves no saved copy behind.)
  EXPECT_EQ(sh("exec >'" + out +
                   "'; for f in $(seq 3 64); do [ -e /proc/self/fd/$f ] && echo $f; done; exit 3",
               {kept[1]}),
            3);
  EXPECT_EQ(read("FDS"), std::to_string(kept[1]) + "\n");
  for (int fd : {kept[0], kept[1], dropped[0], dropped[1]}) close(fd);
}

TEST_F(ProcessTest, StandardStreamsAreNullWithoutATerminal) {
  EXPECT_EQ(sh("read line; echo \"[$?$line]\" >'" + (dir_ / "IN").string() + "'"), 0);
  EXPECT_EQ(read("IN"), "[1]\n");  // at once at the end of its input
}

TEST_F(ProcessTest, TheChildHasDefaultSignalsAndTheDoorSurvivesItsInterrupt) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old);  // as the door has it: Ctrl-C does nothing
  EXPECT_EQ(sh("kill -INT $$; echo survived"), 128 + SIGINT);
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);  // the door's own action is back
  sigaction(SIGINT, &old, nullptr);
}

// The door ignores the file-size signal for itself only: a program it runs
// meets the limit as it would anywhere else.
TEST_F(ProcessTest, TheChildMeetsAFileSizeLimitByTheSignal) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  const std::string big = (dir_ / "BIG").string();
  EXPECT_EQ(sh("ulimit -f 1; head -c 4096 /dev/zero >'" + big + "' && echo written"),
            128 + SIGXFSZ);
  sigaction(SIGXFSZ, &old, nullptr);
}

TEST_F(ProcessTest, QuotedWordsComeBackExactly) {
  const std::string words[] = {"plain", "",     "a b",         "it's",
                               "$(id)", "`id`", "a;b&c|d>e<f", "\"\\\n*?[x]~"};
  for (const std::string& w : words) {
    EXPECT_EQ(sh("printf %s " + shell_quote(w) + " >'" + (dir_ / "W").string() + "'"), 0) << w;
    EXPECT_EQ(read("W"), w);
  }
}

TEST(CommandInterpreter, ComspecWhenExecutableElseShellElseSh) {
  EXPECT_EQ(command_interpreter(std::string("/bin/sh")), "/bin/sh");
  const char* shell = std::getenv("SHELL");
  std::string want = shell && access(shell, X_OK) == 0 ? shell : "/bin/sh";
  EXPECT_EQ(command_interpreter(std::string("C:\\COMMAND.COM")), want);
  EXPECT_EQ(command_interpreter(std::nullopt), want);
  EXPECT_EQ(command_interpreter(std::string("/etc/passwd")), want);  // not executable
}

}  // namespace
}  // namespace wn::platform
