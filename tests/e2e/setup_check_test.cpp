// wallnote --check on sample boards: OK on a sound one, and on each broken
// setup the fault and the setting to change, exit code 1 - with nothing of
// the tree written, created or touched either way.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/startup_harness.h"

namespace wn::test {
namespace {

namespace fs = std::filesystem;

// Every file and directory of a tree with what would show a write.
using Snapshot = std::map<std::string, std::tuple<uintmax_t, int64_t, int64_t, ino_t, mode_t>>;

Snapshot snapshot(const std::string& root) {
  Snapshot s;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (lstat(e.path().c_str(), &st) != 0) continue;
    s[e.path().string()] = {static_cast<uintmax_t>(st.st_size),
                            st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
                            st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec, st.st_ino,
                            st.st_mode};
  }
  return s;
}

class SetupCheckTest : public StartupTest {
 protected:
  SetupCheckTest() : StartupTest({"--screens", "on"}) {}

  // The check as the door's user: as root the tree goes to "nobody" and the
  // check runs as that user, so that permissions mean what they say.
  struct Run {
    int code;
    std::string output;
  };
  static Run check(const SampleBbs& tree, std::vector<std::string> words,
                   const DoorProcess::Env& changes = {}) {
    DoorProcess::Options o = options_for(tree, {}, "");
    o.env.emplace_back("COMDEV", "stdio");  // as a host that starts doors on the caller's line
    for (const auto& [k, v] : changes) set_env(o.env, k, v);
    words.insert(words.begin(), "--check");
    const std::string door = std::string(WN_BUILD_DIR) + "/wallnote";
    if (geteuid() == 0) {
      o.program = "/usr/bin/setpriv";
      o.args = {"--reuid=65534", "--regid=65534", "--clear-groups", door};
    }
    o.args.insert(o.args.end(), words.begin(), words.end());
    DoorProcess p(o);
    const int code = p.wait_exit().value_or(-1);
    return {code, p.output()};
  }

  // Hands the tree to the user the check runs as.
  static void give_away(const SampleBbs& tree) {
    if (geteuid() != 0) return;
    chmod(fs::path(tree.root()).parent_path().c_str(), 0755);
    chmod(tree.root().c_str(), 0755);
    for (const auto& e : fs::recursive_directory_iterator(tree.root()))
      lchown(e.path().c_str(), 65534, 65534);
    lchown(tree.root().c_str(), 65534, 65534);
  }

  void SetUp() override { give_away(bbs); }
};

TEST_F(SetupCheckTest, ASoundBoardIsOkAndNothingIsTouched) {
  const Snapshot before = snapshot(bbs.root());
  const Run run = check(bbs, {"WALLNOTE.CNF", "C:\\PCB"});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("PCBOARD.SYS: C:\\PCB\\PCBOARD.SYS (" + bbs.path("PCB/PCBOARD.SYS") +
                            "): OK, rewritten crash-proof"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\nA call would start.\n"), std::string::npos) << run.output;
  EXPECT_EQ(snapshot(bbs.root()), before);
  EXPECT_FALSE(bbs.exists("DOOR/$door.err"));
}

// Each broken setup: what the check must say, and exit code 1.
TEST_F(SetupCheckTest, EachFaultIsNamedWithTheSettingToChange) {
  struct Case {
    const char* name;
    std::function<void(const SampleBbs&)> breaks;
    DoorProcess::Env env;
    std::string says;
  } cases[] = {
      {"drive not mapped",
       nullptr,
       {{"DOSDRIVE_C", ""}},
       "PCBOARD.SYS: C:\\PCB\\PCBOARD.SYS: drive C: is not mapped; set DOSDRIVE_C to the "
       "directory that stands for C:"},
      {"PCBOARD.SYS missing",
       [](const SampleBbs& t) { t.remove("PCB/PCBOARD.SYS"); },
       {},
       "PCBOARD.SYS: C:\\PCB\\PCBOARD.SYS (" + bbs.path("PCB/PCBOARD.SYS") +
           "): there is no file " + bbs.path("PCB/PCBOARD.SYS")},
      {"host file missing",
       [](const SampleBbs& t) { t.remove("PCB/MAIN/USERS"); },
       {},
       "user file: C:\\PCB\\MAIN\\USERS (" + bbs.path("PCB/MAIN/USERS") + "): there is no file"},
      {"directory not writable",
       [](const SampleBbs& t) {
         t.remove("DOOR/WALLNOTE.CLL");
         chmod(t.door_dir().c_str(), 0555);
       },
       {},
       "caller list: WALLNOTE.CLL (" + bbs.path("DOOR/WALLNOTE.CLL") +
           "): the door's user may write neither it nor a new file in " + bbs.door_dir()},
      {"COMDEV unknown",
       nullptr,
       {{"COMDEV", "bogus:1"}},
       "caller's line: COMDEV=bogus:1: COMDEV=bogus:1 is not a form of the caller's line; set "
       "COMDEV to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleBbs tree(with_defaults({"--screens", "on"}));
    if (c.breaks) c.breaks(tree);
    give_away(tree);
    const Snapshot before = snapshot(tree.root());
    const Run run = check(tree, {"WALLNOTE.CNF", "C:\\PCB"}, c.env);
    // The expected words name this case's tree, not the fixture's.
    std::string says = c.says;
    for (size_t at; (at = says.find(bbs.root())) != std::string::npos;)
      says.replace(at, bbs.root().size(), tree.root());
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find(says), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("A call would not start"), std::string::npos) << run.output;
    EXPECT_EQ(snapshot(tree.root()), before);
    EXPECT_FALSE(tree.exists("DOOR/$door.err"));
    chmod(tree.door_dir().c_str(), 0755);
  }
}

TEST_F(SetupCheckTest, ADropFileWithABadLineIsNamedByLine) {
  SampleBbs tree({"--dropfile", "door32"});
  std::string drop = tree.read(tree.drop_file().substr(tree.root().size() + 1));
  drop.replace(0, drop.find('\n'), "9");  // comm type 9
  tree.write(tree.drop_file().substr(tree.root().size() + 1), drop);
  give_away(tree);
  const Snapshot before = snapshot(tree.root());
  const Run run = check(tree, {"WALLNOTE.CNF", tree.drop_file()});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("DOOR32.SYS: " + tree.drop_file() +
                            ": the door would stop with \"Drop file " + tree.drop_file() +
                            ", line 1 is not a comm type (0, 1 or 2)\""),
            std::string::npos)
      << run.output;
  EXPECT_EQ(snapshot(tree.root()), before);
}

// A board shared over NFS: each option that falls short is named, once a
// mount, and a call still starts.
TEST_F(SetupCheckTest, NetworkMountOptionsAreCheckedAgainstTheTableGiven) {
  const std::string table = bbs.path("mountinfo");
  std::ofstream(table) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       << "40 22 0:40 / " << bbs.door_dir()
                       << " rw,relatime - nfs fs1:/bbs/door "
                          "rw,vers=3,hard,nolock,lookupcache=none,acregmin=0,acregmax=0,"
                          "acdirmin=0,acdirmax=0\n";
  give_away(bbs);
  const Run run = check(bbs, {"--mountinfo", table, "WALLNOTE.CNF", "C:\\PCB"});
  EXPECT_EQ(run.code, 0) << run.output;
  const std::string on = ": on NFS (fs1:/bbs/door at " + bbs.door_dir() + "): warning: ";
  const size_t told = run.output.find(on + "nolock keeps the door's locks on this machine");
  EXPECT_NE(told, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(on + "nolock", told + 1), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("lookupcache"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("actimeo"), std::string::npos) << run.output;
}

// Distributed file systems that send locks are named, with what the door
// needs of each; a call starts on both.
TEST_F(SetupCheckTest, CephAndMooseAreNamed) {
  struct Case {
    const char* type;
    const char* said;
  } cases[] = {
      {"ceph 10.0.0.1:6789:/bbs", "CephFS (10.0.0.1:6789:/bbs at DIR): OK, locks and caches fit"},
      {"fuse.mfs mfsmaster:9421", "MooseFS (mfsmaster:9421 at DIR): warning: the door cannot see"},
  };
  give_away(bbs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string table = bbs.path("mountinfo");
    std::ofstream(table) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                         << "40 22 0:40 / " << bbs.door_dir() << " rw,relatime - " << c.type
                         << " rw\n";
    const Run run = check(bbs, {"--mountinfo", table, "WALLNOTE.CNF", "C:\\PCB"});
    EXPECT_EQ(run.code, 0) << run.output;
    std::string said = c.said;
    said.replace(said.find("DIR"), 3, bbs.door_dir());
    EXPECT_NE(run.output.find(": on " + said), std::string::npos) << run.output;
  }
}

// A board on a FUSE file system whose locks stay on this machine: nodes on
// other machines would lose each other's notes, which the check calls a
// fault although a call starts.
TEST_F(SetupCheckTest, ABoardWhereLocksStayOnThisMachineIsAFault) {
  const std::string table = bbs.path("mountinfo");
  std::ofstream(table) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       << "40 22 0:40 / " << bbs.door_dir()
                       << " rw,relatime - fuse.sshfs bbs@fs1:/bbs/door rw,user_id=0\n";
  give_away(bbs);
  const Run run = check(bbs, {"--mountinfo", table, "WALLNOTE.CNF", "C:\\PCB"});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find(": on FUSE (sshfs) (bbs@fs1:/bbs/door at " + bbs.door_dir() +
                            "): its locks stay on this machine"),
            std::string::npos)
      << run.output;
}

// Words the check cannot take end it with exit code 2 and the reason: a
// mount table that is missing or not one (taken silently, it would call
// every file local), an option it does not know.
TEST_F(SetupCheckTest, WordsItCannotTakeExitWith2AndTheReason) {
  const std::string garbage = bbs.path("garbage");
  std::ofstream(garbage) << "this is not a mount table\n";
  struct Case {
    std::vector<std::string> words;
    std::string says;
  } cases[] = {
      {{"--mountinfo", bbs.path("none"), "WALLNOTE.CNF", "C:\\PCB"},
       "--mountinfo: cannot read " + bbs.path("none")},
      {{"--mountinfo", garbage, "WALLNOTE.CNF", "C:\\PCB"},
       "--mountinfo: " + garbage + " line 1 is not a line of a mount table"},
      {{"--mountinfo"}, "--mountinfo names no file"},
      {{"--quiet", "WALLNOTE.CNF", "C:\\PCB"}, "unknown option --quiet"},
  };
  give_away(bbs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const Run run = check(bbs, c.words);
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("A call would"), std::string::npos) << run.output;
  }
}

// A record that holds settings beyond what the door can use (written by
// hand, or by a wallset that took any number): the call runs, but the
// check warns of each, with what to run.
TEST_F(SetupCheckTest, SettingsOutOfTheirRangeAreWarnedOf) {
  std::string record = bbs.read("DOOR/WALLNOTE.CNF");
  ASSERT_EQ(record.size(), 1568u);
  record[1566] = 9, record[1567] = 0;  // stat screen design
  record[267] = 70, record[268] = 0;   // last callers shown
  bbs.write("DOOR/WALLNOTE.CNF", record);
  const Run run = check(bbs, {"WALLNOTE.CNF", "C:\\PCB"});
  EXPECT_EQ(run.code, 0) << run.output;
  for (const char* says :
       {"configuration: WALLNOTE.CNF: warning: 9 is out of 1..5 for the stat screen design",
        "70 is out of 1..19 for the number of last callers"})
    EXPECT_NE(run.output.find(says), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("run wallset again"), std::string::npos) << run.output;
}

// A host configuration of another version is read as version 14, and the
// check says so once; version 14 itself draws no such word.
TEST_F(SetupCheckTest, AnotherHostVersionIsWarnedOf) {
  const std::string says = "warning: its first line does not say version 14";
  Run run = check(bbs, {"WALLNOTE.CNF", "C:\\PCB"});
  EXPECT_EQ(run.output.find(says), std::string::npos) << run.output;
  bbs.set_config_line(1, "Host configuration  15.0");
  run = check(bbs, {"WALLNOTE.CNF", "C:\\PCB"});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find(says), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(says), run.output.rfind(says)) << run.output;
}

// Host files may hold anything: what the check prints of them is text, as
// the log gets it, never a sequence for the sysop's terminal.
TEST_F(SetupCheckTest, HostFileTextReachesTheTerminalAsText) {
  bbs.set_config_line(29,
                      "C:\\PCB\\MAIN\\\x1b]0;owned\x07US\x9b"
                      "2J\x01");
  give_away(bbs);
  const Run run = check(bbs, {"WALLNOTE.CNF", "C:\\PCB"});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("user file: C:\\PCB\\MAIN\\?]0;owned?US?2J?"), std::string::npos)
      << run.output;
  for (char c : run.output) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (b >= 32 && b < 127)) << static_cast<int>(b);
  }
}

// LOCAL is the sysop at the console: without a terminal the call stops at
// once, and the check says so.
TEST_F(SetupCheckTest, LocalWithoutATerminalFails) {
  give_away(bbs);
  const Run run = check(bbs, {"WALLNOTE.CNF", "C:\\PCB", "LOCAL"});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("LOCAL: the sysop's terminal: the door has no terminal, and LOCAL is "
                            "the sysop at the console"),
            std::string::npos)
      << run.output;

  DoorProcess::Options o = options_for(bbs, {"WALLNOTE.CNF", "C:\\PCB", "LOCAL"});
  const auto start = std::chrono::steady_clock::now();
  DoorProcess door(o);
  EXPECT_EQ(door.wait_exit(), 99);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_NE(door.output().find("wallnote: LOCAL needs the sysop's terminal, and the door has no "
                               "terminal"),
            std::string::npos)
      << door.output();
  EXPECT_NE(bbs.read("DOOR/$door.err").find("Error: LOCAL without a terminal"), std::string::npos);
}

}  // namespace
}  // namespace wn::test
