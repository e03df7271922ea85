// Reading WALLNOTE.DAT into the wall: the newest wall_size lines, oldest
// first, whatever the file holds.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "common/process_exit.h"
#include "door/door.h"
#include "door/wall.h"
#include "tests/door/wall_test_support.h"
#include "util/dos_file_layer.h"

namespace wn {
namespace {

using test::numbered;
using test::numbered_lines;

// Runs load_wall on real files and compares the wall it leaves in the door. Each test first makes
// a scratch directory current, because the file is found by its bare name, and sets wall_size
// before loading. The result is read through wall_count: held copies just that many entries from
// the front, so whatever lies behind them in the table does not matter.
std::vector<std::string> held(const Door& d) {
  return {d.app.wall.begin(), d.app.wall.begin() + d.app.wall_count};
}

TEST(LoadWall, KeepsTheNewestWallSizeLines) {
  // The first line kept is last - size + 1: 20 - 16 + 1 = 5, and 50 - 39 + 1 = 12. The NUL case
  // passes its length, since a plain literal would end at the NUL. The Ctrl-Z literal is split
  // because \x would take the following c as another hex digit.
  struct Case {
    const char* what;
    std::string file;
    int wall_size;
    std::vector<std::string> wall;
  } cases[] = {
      {"20 lines, 16 shown", numbered_lines(1, 20), 16, numbered(5, 20)},
      {"exactly 16", numbered_lines(1, 16), 16, numbered(1, 16)},
      {"fewer than fit", numbered_lines(1, 3), 16, numbered(1, 3)},
      {"empty file", "", 16, {}},
      {"wall_size 0", numbered_lines(1, 3), 0, {}},
      {"negative counts as 0", numbered_lines(1, 3), -1, {}},
      {"39 is the most", numbered_lines(1, 50), 39, numbered(12, 50)},
      {"40 counts as 39", numbered_lines(1, 50), 40, numbered(12, 50)},
      {"5000 counts as 39", numbered_lines(1, 50), 5000, numbered(12, 50)},
      {"no final line end", "a\r\nb", 16, {"a", "b"}},
      {"bare LF and stray CR", "a\nb\r\rc\n", 16, {"a", "bc"}},
      {"empty lines count", "a\r\n\r\nb\r\n", 2, {"", "b"}},
      {"NUL bytes are text", std::string("a\0b\r\n", 5), 16, {std::string("a\0b", 3)}},
      {"Ctrl-Z ends the text",
       "a\r\nb\r\n\x1a"
       "c\r\nd\r\n",
       16,
       {"a", "b"}},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    test::write_file("WALLNOTE.DAT", c.file);
    Door d;
    d.app.config.set_wall_size(static_cast<int16_t>(c.wall_size));
    load_wall(d);
    EXPECT_EQ(held(d), c.wall) << c.what;
  }
}

TEST(LoadWall, NoFileIsAnEmptyWall) {
  test::ScratchDirectory dir;
  Door d;
  d.app.config.set_wall_size(16);
  // A leftover count, so the 0 below shows that load_wall resets it even when there is no file.
  d.app.wall_count = 5;
  load_wall(d);
  EXPECT_EQ(d.app.wall_count, 0);
  EXPECT_FALSE(dos_file_opens(d, "WALLNOTE.DAT"));
  EXPECT_FALSE(dos_file_opens(d, ""));
}

TEST(LoadWall, FindsTheFileWhateverItsCase) {
  test::ScratchDirectory dir;
  test::write_file("wallnote.dat", "lower case\r\n");
  Door d;
  d.app.config.set_wall_size(16);
  load_wall(d);
  EXPECT_EQ(held(d), std::vector<std::string>{"lower case"});
}

TEST(LoadWall, LongLinesKeepTheirFirst255Characters) {
  test::ScratchDirectory dir;
  std::string huge(10000, 'x');
  huge[0] = 'A';
  // "next" between two overlong lines shows that the rest of a cut line is skipped, not stored as
  // further entries; the last one also has no line end.
  test::write_file("WALLNOTE.DAT", huge + "\r\nnext\r\n" + huge);
  Door d;
  d.app.config.set_wall_size(16);
  load_wall(d);
  std::string cut = "A" + std::string(254, 'x');
  EXPECT_EQ(held(d), (std::vector<std::string>{cut, "next", cut}));
}

TEST(LoadWall, AHugeFileGivesItsLastLines) {
  test::ScratchDirectory dir;
  test::write_file("WALLNOTE.DAT", numbered_lines(1, 100000));
  Door d;
  d.app.config.set_wall_size(16);
  load_wall(d);
  // 100000 - 16 + 1 = 99985 is the oldest line kept.
  EXPECT_EQ(held(d), numbered(99985, 100000));
}

TEST(LoadWall, BinaryGarbageStaysInsideTheTable) {
  test::ScratchDirectory dir;
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(8);
  std::string junk(200000, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  test::write_file("WALLNOTE.DAT", junk);
  Door d;
  d.app.config.set_wall_size(5000);
  load_wall(d);
  EXPECT_LE(d.app.wall_count, 39);
  for (const std::string& line : held(d)) {
    EXPECT_LE(line.size(), 255u);
    EXPECT_EQ(line.find_first_of("\n\x1a"), std::string::npos);
  }
}

// Another machine's save may remove the version this node opened before
// its first read (some clients send the open with the read): ENOENT or
// ESTALE at a read is the file replaced, read again whole, no report. A
// FIFO at the name is read as no wall, at once.
TEST(LoadWall, AFileReplacedUnderTheReadIsReadAgain) {
  for (int err : {ENOENT, ESTALE}) {
    test::ScratchDirectory dir;
    test::write_file("WALLNOTE.DAT", "new 1\r\nnew 2\r\n");
    Door d;
    d.app.config.set_wall_size(16);
    int reads = 0;
    d.file_calls.read_at = [&](int fd, char* buf, size_t n, long long at) -> long {
      ++reads;
      if (reads == 1) {  // a piece of the old version, then it is gone
        const std::string old = "old 1\r\n";
        std::copy(old.begin(), old.end(), buf);
        return static_cast<long>(old.size());
      }
      if (reads == 2) {
        errno = err;
        return -1;
      }
      return ::pread(fd, buf, n, at);
    };
    load_wall(d);
    EXPECT_EQ(held(d), (std::vector<std::string>{"new 1", "new 2"})) << err;
  }

  test::ScratchDirectory dir;
  // A FIFO at the name is no wall: the door stops naming it, unblocked.
  ASSERT_EQ(mkfifo("WALLNOTE.DAT", 0666), 0);
  Door d;
  d.app.config.set_wall_size(16);
  EXPECT_THROW(load_wall(d), ProcessExit);
  EXPECT_NE(d.util.stop_hint.find("WALLNOTE.DAT"), std::string::npos) << d.util.stop_hint;
}

}  // namespace
}  // namespace wn
