// Writing the wall back: the newest lines of the file as it is at the moment
// of saving, the new wallnote after them, and the file replaced whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/process_exit.h"
#include "door/door.h"
#include "door/wall.h"
#include "door/wall_entry.h"
#include "platform/atomic_file.h"
#include "platform/fault_signals.h"
#include "tests/door/wall_test_support.h"

namespace wn {
namespace {

using test::numbered_lines;
using test::read_file;
using test::write_file;

class SaveWall : public ::testing::Test {
 protected:
  void SetUp() override {
    d.clock.set({.year = 2026, .month = 12, .day = 16, .hour = 10});
    d.app.config.set_wall_size(16);
  }
  void add(const std::string& note) { d.app.wall[static_cast<size_t>(d.app.wall_count)] = note; }

  test::ScratchDirectory dir;
  Door d;
};

TEST_F(SaveWall, KeepsWhatTheCallerSawAndAddsTheNote) {
  write_file("WALLNOTE.DAT", numbered_lines(1, 20));
  load_wall(d);
  add("my note");
  save_wall(d);
  EXPECT_EQ(read_file("WALLNOTE.DAT"), numbered_lines(5, 20) + "my note\r\n");

  // The next caller sees the newest 16.
  Door next;
  next.app.config.set_wall_size(16);
  load_wall(next);
  ASSERT_EQ(next.app.wall_count, 16);
  EXPECT_EQ(next.app.wall[0], "line 6");
  EXPECT_EQ(next.app.wall[15], "my note");
}

TEST_F(SaveWall, AnEmptyEntryRewritesWithoutANewLine) {
  write_file("WALLNOTE.DAT", numbered_lines(1, 20) + "\r\n");
  load_wall(d);
  add("");
  save_wall(d);
  // Empty lines are not written back.
  EXPECT_EQ(read_file("WALLNOTE.DAT"), numbered_lines(6, 20));
}

TEST_F(SaveWall, ANoteAnotherNodeAddedMeanwhileStays) {
  write_file("WALLNOTE.DAT", numbered_lines(1, 3));
  load_wall(d);
  // Another node saves its note after this caller's wall was read.
  write_file("WALLNOTE.DAT", numbered_lines(1, 3) + "from node 2\r\n");
  add("from node 1");
  save_wall(d);
  EXPECT_EQ(read_file("WALLNOTE.DAT"), numbered_lines(1, 3) + "from node 2\r\nfrom node 1\r\n");
}

TEST_F(SaveWall, CreatesAMissingFileWithTheNoteAlone) {
  load_wall(d);
  add("first!");
  save_wall(d);
  EXPECT_EQ(read_file("WALLNOTE.DAT"), "first!\r\n");
}

TEST_F(SaveWall, KeepsThePermissionsOfTheFile) {
  write_file("WALLNOTE.DAT", "a\r\n");
  ::chmod("WALLNOTE.DAT", 0664);
  load_wall(d);
  add("b");
  save_wall(d);
  struct stat st {};
  ASSERT_EQ(::stat("WALLNOTE.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

// A disk that fills up in the middle of the rewrite: the door stops, and the
// old wall is still there, whole, with no temporary file left beside it.
TEST_F(SaveWall, AFullDiskLeavesTheOldWallWhole) {
  const std::string old = numbered_lines(1, 16);
  write_file("WALLNOTE.DAT", old);
  load_wall(d);
  add(std::string(75, 'n'));

  // As the door's hooks have it: the limit fails the write, as a full disk.
  struct sigaction previous {};
  ::sigaction(SIGXFSZ, nullptr, &previous);
  platform::ignore_file_size_signal();
  rlimit limit{}, saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  limit.rlim_cur = 100;  // smaller than the new wall
  ::setrlimit(RLIMIT_FSIZE, &limit);
  int code = -1;
  try {
    save_wall(d);
  } catch (const ProcessExit& e) {
    code = e.code;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(code, 99);
  EXPECT_NE(test::screen_text(d).find(" DOS error [39] on file [WALLNOTE.DAT] during [WRITE]"),
            std::string::npos)
      << test::screen_text(d);
  EXPECT_EQ(read_file("WALLNOTE.DAT"), old);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename() != ".WALLNOTE.DAT.lock") {  // stays, by design
      EXPECT_EQ(entry.path().filename().string().find(".WALLNOTE.DAT"), std::string::npos)
          << entry.path();
    }
}

int flush_fails(int) {
  errno = EIO;
  return -1;
}
int rename_denied(const char*, const char*) {
  errno = EACCES;
  return -1;
}

// A flush or a rename that fails is reported as the write, then the door
// stops with the write error; the old wall stays and no temporary is left.
TEST_F(SaveWall, AFailedFlushOrRenameLeavesTheOldWallWhole) {
  struct Case {
    void (*fail)(platform::FileCalls&);
    const char* report;
  } cases[] = {
      {[](platform::FileCalls& c) { c.flush = flush_fails; },
       " DOS error [31] on file [WALLNOTE.DAT] during [WRITE]"},
      {[](platform::FileCalls& c) { c.rename = rename_denied; },
       " DOS error [ACCESS DENIED] on file [WALLNOTE.DAT] during [WRITE]"},
  };
  const std::string old = numbered_lines(1, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    write_file("WALLNOTE.DAT", old);
    std::filesystem::remove("$door.err");
    Door door;
    door.clock.set({.year = 2026, .month = 12, .day = 16, .hour = 10});
    door.app.config.set_wall_size(16);
    load_wall(door);
    door.app.wall[static_cast<size_t>(door.app.wall_count)] = "new";
    c.fail(door.file_calls);
    int code = -1;
    try {
      save_wall(door);
    } catch (const ProcessExit& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 99);
    const std::string screen = test::screen_text(door);
    EXPECT_NE(screen.find(c.report), std::string::npos) << screen;
    EXPECT_NE(read_file("$door.err").find(" Runtime error: 101 "), std::string::npos);
    EXPECT_EQ(read_file("WALLNOTE.DAT"), old);
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().filename() != ".WALLNOTE.DAT.lock") {  // stays, by design
        EXPECT_EQ(entry.path().filename().string().find(".WALLNOTE.DAT"), std::string::npos)
            << entry.path();
      }
  }
}

TEST(AtomicFile, AbandonedReplacementLeavesNoTrace) {
  test::ScratchDirectory dir;
  {
    platform::AtomicFile f;
    ASSERT_EQ(f.begin_replacement(dir.path() + "/NEW.DAT"), 0);
    EXPECT_FALSE(f.existed());
    f.write("never seen");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  write_file("OLD.DAT", "old");
  {
    platform::AtomicFile f;
    ASSERT_EQ(f.begin_replacement(dir.path() + "/OLD.DAT"), 0);
    EXPECT_TRUE(f.existed());
    char buf[8];
    EXPECT_EQ(f.read(buf, sizeof buf), 3);
    f.write("new");
  }
  EXPECT_EQ(read_file("OLD.DAT"), "old");
}

TEST(AtomicFile, AMissingDirectoryIsPathNotFound) {
  test::ScratchDirectory dir;
  platform::AtomicFile f;
  EXPECT_EQ(f.begin_replacement(dir.path() + "/NO/SUCH.DAT"), 3);
  EXPECT_FALSE(f.is_open());
}

}  // namespace
}  // namespace wn
