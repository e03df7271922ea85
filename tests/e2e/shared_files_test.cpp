// The door's files as a Linux board sets them up and as bad luck treats them:
// a door that may write its files but not their directories, a door killed
// while it hands PCBOARD.SYS back, many nodes stopping at once, links that
// lead nowhere, and names as DOS spells them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/screens_call.h"
#include "tests/e2e/wall_board.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/text_count.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kDoor = std::string(WN_BUILD_DIR) + "/wallnote";
// A fatal stop pauses 15 seconds for the sysop; run such cases fast, from
// now on (the sample's caller logged on just now).
constexpr const char* kFastClock = "+0 x50";

// The wall, the caller list and its bulletin, nothing asked but the wall's
// question.
void wall_and_callers(const WallBoard& board) {
  UserRecord u = board.user(2);
  u.set_page_length(0);
  board.set_user(2, u);
  DoorConfig c = board.config();
  c.set_show_callers(true);
  c.set_callers_shown(10);
  c.set_make_bulletin(true);
  c.set_bulletin_file("C:\\PCB\\GEN\\BLT15");
  board.set_config(c);
}

// One call that answers the wall's question and types `note` on a yes.
int add_note(DoorProcess::Options o, const std::string& reply, const std::string& note = {}) {
  VirtualCaller caller;
  DoorProcess door(caller, std::move(o));
  caller.read_until("add a Wallnote? ");
  caller.read_until(": ");
  caller.send(reply + "\r");
  if (!note.empty()) {
    caller.read_until("-)");
    caller.send(note + "\r");
  }
  caller.wait_for_hang_up();
  auto code = door.wait_exit();
  EXPECT_TRUE(code.has_value()) << door.output();
  return code.value_or(-1);
}

// Files 0666 in root-owned 0755 directories, the door run as "nobody": it
// may change every file but create none.
TEST(SharedFiles, ADoorThatMayWriteFilesButNotDirectoriesSavesInPlace) {
  WallBoard board;
  wall_and_callers(board);
  WallBoard::write(board.wall_file(), wall_lines(1, 3));
  ASSERT_EQ(add_note(board.door(), "N"), 0);  // makes WALLNOTE.CLL and the bulletin

  const fs::path root = fs::path(board.path(""));
  fs::permissions(root, fs::perms(0755));
  for (const auto& entry : fs::recursive_directory_iterator(root))
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0666));
  struct stat wall_before {};
  ASSERT_EQ(stat(board.wall_file().c_str(), &wall_before), 0);
  const std::string sys_before = WallBoard::read(board.path("PCB/PCBOARD.SYS"));

  DoorProcess::Options o = board.door();
  o.program = "/usr/bin/setpriv";
  o.args.insert(o.args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", kDoor});
  ASSERT_EQ(add_note(o, "Y", "from a closed directory"), 0);

  EXPECT_EQ(WallBoard::read(board.wall_file()), wall_lines(1, 3) + "from a closed directory\r\n");
  struct stat wall_after {};
  ASSERT_EQ(stat(board.wall_file().c_str(), &wall_after), 0);
  EXPECT_EQ(wall_after.st_ino, wall_before.st_ino);  // the same file, rewritten
  EXPECT_EQ(wall_after.st_uid, 0u);
  EXPECT_EQ(wall_after.st_mode & 07777, 0666u);
  // The caller was entered in the list, and the host got its door file
  // back with the time credit of the note.
  EXPECT_NE(WallBoard::read(board.path("PCB/GEN/BLT15")).find("Alice Archer"), std::string::npos);
  const std::string sys_after = WallBoard::read(board.path("PCB/PCBOARD.SYS"));
  EXPECT_EQ(sys_after.size(), sys_before.size());
  EXPECT_NE(sys_after, sys_before);
}

// A file-size limit met while PCBOARD.SYS is written back (at the same byte
// every time) is a full disk: the caller who hung up is logged off and the
// record saved, then the file layer's failure is the fatal stop, with the
// host's old door file whole and no temporary left beside it.
TEST(SharedFiles, AFileSizeLimitIsAFullDisk) {
  WallBoard board({"--door-file-size", "1144"});
  const std::string sys = WallBoard::read(board.path("PCB/PCBOARD.SYS"));
  ASSERT_EQ(sys.size(), 1144u);
  UserRecord before = board.user(2);
  before.set_last_date_on("900101");
  board.set_user(2, before);

  DoorProcess::Options o = board.door(kFastClock);
  o.program = "/bin/bash";
  o.args.insert(o.args.begin(), {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", kDoor});
  VirtualCaller caller;
  DoorProcess door(caller, o);
  caller.read_until("add a Wallnote? ");
  caller.read_until(": ");
  caller.hang_up();
  EXPECT_EQ(door.wait_exit(30s), 99) << door.output();

  EXPECT_EQ(WallBoard::read(board.path("PCB/PCBOARD.SYS")), sys);
  for (const auto& entry : fs::directory_iterator(board.path("PCB")))
    EXPECT_NE(entry.path().filename().string().rfind(".PCBOARD.SYS.", 0), 0u) << entry.path();
  EXPECT_NE(board.user(2).last_date_on(), "900101");

  const std::string failure = "Error: WRITE FAILURE, FN=C:\\PCB\\PCBOARD.SYS AX=0 CX=1,144";
  const std::string err = WallBoard::read(board.path("DOOR/$door.err"));
  EXPECT_NE(err.find("\r\n " + failure + "\r\n"), std::string::npos) << err;
  const std::string log = board.caller_log();
  const size_t off = log.find(" ALICE ARCHER Off Abnormally");
  ASSERT_NE(off, std::string::npos) << log;
  EXPECT_LT(log.find("      Carrier Lost ..."), off) << log;
  EXPECT_LT(log.find("      Minutes Used: "), off) << log;
  // The whole reason, broken at a blank onto a second entry.
  const std::string reason = "      Error: WRITE FAILURE, FN=C:\\PCB\\PCBOARD.SYS AX=0";
  EXPECT_NE(log.find(reason + std::string(62 - reason.size(), ' ') + "\r\n      CX=1,144", off),
            std::string::npos)
      << log;
}

// The newest call number and the number of callers a bulletin lists.
std::pair<long, size_t> bulletin_reach(const std::string& bulletin) {
  long newest = -1;
  size_t callers = 0;
  for (size_t at = bulletin.find("[@X0F"); at != std::string::npos;
       at = bulletin.find("[@X0F", at + 1)) {
    newest = std::max(newest, std::strtol(bulletin.c_str() + at + 5, nullptr, 10));
    ++callers;
  }
  return {newest, callers};
}

// Twenty nodes, each with its own caller, all hung up at once: every
// caller's record is written back whole, in its own place, with what that
// node's logoff put in it, and the records beside them are untouched; the
// bulletin they all write never loses a caller it once listed.
TEST(SharedFiles, TwentyNodesWriteTheirCallersRecordsAtOnce) {
  constexpr int kNodes = 20;
  WallBoard board({"--nodes", std::to_string(kNodes), "--users", std::to_string(kNodes + 2)});
  wall_and_callers(board);
  auto logon_of = [](int node) { return "11:" + std::to_string(30 + node); };
  for (int node = 1; node <= kNodes; ++node) {
    // The host's files for the node: its configuration (node number) and
    // its door file (its caller, record node + 1, on since its own minute).
    SampleBbs tree({"--drive", "C", "--nodes", std::to_string(kNodes), "--node",
                    std::to_string(node), "--caller", std::to_string(node + 1), "--users",
                    std::to_string(kNodes + 2), "--logon", logon_of(node)});
    const std::string dir = "PCB/N" + std::to_string(node);
    fs::create_directories(board.path(dir));
    WallBoard::write(board.path(dir + "/PCBOARD.DAT"), tree.read("PCB/PCBOARD.DAT"));
    WallBoard::write(board.path(dir + "/PCBOARD.SYS"), tree.read("PCB/PCBOARD.SYS"));
    WallBoard::write(board.path("PCB/MAIN/CALLER" + std::to_string(node)), "");
  }
  std::vector<UserRecord> before;
  for (int n = 1; n <= kNodes + 2; ++n) {
    UserRecord u = board.user(n);
    u.set_last_date_on("900101");
    board.set_user(n, u);
    before.push_back(u);
  }
  const size_t users_size = WallBoard::read(board.path("PCB/MAIN/USERS")).size();

  std::vector<std::unique_ptr<VirtualCaller>> callers;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (int node = 1; node <= kNodes; ++node) {
    DoorProcess::Options o = board.door("@2026-01-15 12:00:00 x10");
    o.args[1] = "C:\\PCB\\N" + std::to_string(node);
    callers.push_back(std::make_unique<VirtualCaller>());
    doors.push_back(std::make_unique<DoorProcess>(*callers.back(), o));
  }
  for (auto& caller : callers) {
    ASSERT_NE(caller->read_until("add a Wallnote? ", 60s).find("add a Wallnote? "),
              std::string::npos)
        << caller->transcript();
    caller->read_until(": ");
  }
  // A reader of the bulletin as fast as it can while the nodes leave.
  std::atomic<bool> leaving = true;
  std::atomic<int> backwards = 0;
  std::string went_back;
  std::thread reader([&] {
    std::pair<long, size_t> last{-1, 0};
    while (leaving) {
      const std::string bulletin = WallBoard::read(board.path("PCB/GEN/BLT15"));
      const auto now = bulletin_reach(bulletin);
      if (now.first < last.first || now.second < last.second) {
        if (backwards++ == 0) went_back = bulletin;
      }
      last = std::max(last, now);
    }
  });
  for (auto& caller : callers) caller->hang_up();
  for (auto& door : doors) EXPECT_EQ(door->wait_exit(120s), 0) << door->output();
  leaving = false;
  reader.join();
  EXPECT_EQ(backwards.load(), 0) << went_back;
  // One call number for all (the host's count): the first node to save
  // enters its caller, and the bulletins written after it list that caller.
  EXPECT_EQ(bulletin_reach(WallBoard::read(board.path("PCB/GEN/BLT15"))),
            (std::pair<long, size_t>{12345, 2}));

  EXPECT_EQ(WallBoard::read(board.path("PCB/MAIN/USERS")).size(), users_size);
  for (int n = 1; n <= kNodes + 2; ++n) {
    SCOPED_TRACE("record " + std::to_string(n));
    const UserRecord& was = before[static_cast<size_t>(n - 1)];
    UserRecord now = board.user(n);
    if (n == 1 || n == kNodes + 2) {
      EXPECT_TRUE(now.bytes == was.bytes);  // nobody's caller
      continue;
    }
    EXPECT_EQ(now.last_date_on(), "260115");
    EXPECT_EQ(now.last_time_on(), logon_of(n - 1));
    // Nothing else but the minutes of today changed.
    now.set_last_date_on(was.last_date_on());
    now.set_last_time_on(was.last_time_on());
    now.set_minutes_today(was.minutes_today());
    EXPECT_TRUE(now.bytes == was.bytes);
    const std::string log = WallBoard::read(board.path("PCB/MAIN/CALLER" + std::to_string(n - 1)));
    std::string name = was.user_name();
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_NE(log.find(" " + name + " Off Abnormally"), std::string::npos) << log;
  }
}

// Twenty nodes stop at the same moment: "$door.err" holds twenty records.
TEST(SharedFiles, FatalStopsOfTwentyNodesAtOnceAreAllRecorded) {
  WallBoard board;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (int i = 0; i < 20; ++i) {
    DoorProcess::Options o = board.door(kFastClock);
    o.args = {"MISSING.CNF", "C:\\PCB"};
    doors.push_back(std::make_unique<DoorProcess>(o));
  }
  for (auto& door : doors) EXPECT_EQ(door->wait_exit(60s), 99) << door->output();
  const std::string err = WallBoard::read(board.path("DOOR/$door.err"));
  EXPECT_EQ(count_of(err, "Can't open: MISSING.CNF\r\n"), 20u) << err;
  // Each record whole: the header, the message, the file it names.
  EXPECT_EQ(count_of(err, "Can't open: MISSING.CNF\r\n  there is no file "), 20u) << err;
  EXPECT_EQ(count_of(err, "\r\n"), 60u);
}

// A door file of its own that is a link to nothing ends the call with the
// run-time error at once, instead of spinning for ever.
TEST(SharedFiles, ALinkToNothingEndsTheDoorAtOnce) {
  struct Case {
    const char* file;
    bool adds_note;
  } cases[] = {{"WALLNOTE.CLL", false}, {"WALLNOTE.DAT", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WallBoard board;
    if (std::string(c.file) == "WALLNOTE.CLL") wall_and_callers(board);
    fs::remove(board.path(std::string("DOOR/") + c.file));
    fs::create_symlink(board.path("nowhere/file"), board.path(std::string("DOOR/") + c.file));
    VirtualCaller caller;
    DoorProcess door(caller, board.door(kFastClock));
    if (c.adds_note) {
      caller.read_until("add a Wallnote? ");
      caller.read_until(": ");
      caller.send("Y\r");
      caller.read_until("-)");
      caller.send("lost?\r");
    }
    const auto last_key = std::chrono::steady_clock::now();
    caller.wait_for_hang_up(30s);
    EXPECT_EQ(door.wait_exit(30s), 99) << door.output();
    EXPECT_LT(std::chrono::steady_clock::now() - last_key, 1s);
    // The record and standard error name the file, as DOS and Linux name it.
    const std::string err = WallBoard::read(board.path("DOOR/$door.err"));
    EXPECT_NE(err.find("Runtime error: 2 "), std::string::npos) << err;
    const std::string named = std::string("file ") + c.file + " (" +
                              fs::canonical(board.door_dir()).string() + "/" + c.file +
                              "): there is no file";
    EXPECT_NE(err.find("\r\n  " + named), std::string::npos) << err;
    EXPECT_NE(door.output().find("wallnote: " + named), std::string::npos) << door.output();
    EXPECT_TRUE(fs::is_symlink(board.path(std::string("DOOR/") + c.file)));
  }
}

// A frozen wall (no write bit) ends the call of a caller who adds to it
// with run-time error 5 at once, naming the file.
TEST(SharedFiles, AFrozenWallNamesTheFileItCouldNotWrite) {
  WallBoard board;
  fs::permissions(board.wall_file(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  caller.read_until("add a Wallnote? ");
  caller.read_until(": ");
  caller.send("Y\r");
  caller.read_until("-)");
  caller.send("frozen?\r");
  const auto last_key = std::chrono::steady_clock::now();
  EXPECT_EQ(door.wait_exit(30s), 99) << door.output();
  EXPECT_LT(std::chrono::steady_clock::now() - last_key, 1s);
  const std::string err = WallBoard::read(board.path("DOOR/$door.err"));
  const std::string named = "file WALLNOTE.DAT (" + fs::canonical(board.door_dir()).string() +
                            "/WALLNOTE.DAT): it has no write bit";
  EXPECT_NE(err.find(" Runtime error: 5 PC=0000:0000\r\n  " + named), std::string::npos) << err;
  EXPECT_NE(door.output().find("wallnote: " + named), std::string::npos) << door.output();
  // Who may change that, and how.
  EXPECT_NE(err.find("WALLNOTE.DAT is owned by "), std::string::npos) << err;
  EXPECT_NE(err.find("(mode 0444), the door runs as "), std::string::npos) << err;
  EXPECT_NE(err.find(": chmod u+w " + fs::canonical(board.door_dir()).string() + "/WALLNOTE.DAT"),
            std::string::npos)
      << err;
}

// Bulletin names as the sysop may type them: a trailing dot names the file
// the host shows, and a relative name that climbs stays on the board.
TEST(SharedFiles, BulletinNamesResolveAsOnDos) {
  struct Case {
    const char* name;
    const char* file;  // where the bulletin lands, under the board's root
  } cases[] = {
      {"C:\\PCB\\GEN\\BLT15.", "PCB/GEN/BLT15"},
      {"..\\..\\..\\..\\..\\..\\..\\ESCAPED.BLT", "ESCAPED.BLT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WallBoard board;
    wall_and_callers(board);
    DoorConfig config = board.config();
    config.set_bulletin_file(c.name);
    board.set_config(config);
    // Where a climb past the board's root would land.
    const fs::path outside[] = {"/ESCAPED.BLT", fs::temp_directory_path() / "ESCAPED.BLT"};
    for (const fs::path& p : outside) fs::remove(p);
    EXPECT_EQ(add_note(board.door(), "N"), 0);
    EXPECT_NE(WallBoard::read(board.path(c.file)).find("Last Few Callers"), std::string::npos);
    EXPECT_FALSE(fs::exists(board.path("PCB/GEN/BLT15.")));
    for (const fs::path& p : outside) EXPECT_FALSE(fs::exists(p)) << p;
  }
}

}  // namespace
}  // namespace wn::test
