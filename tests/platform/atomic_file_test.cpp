// Replacing a shared file: links are followed, a closed directory falls back
// to a rewrite in place, a read-only file is left alone, and what killed
// saves left behind is cleared; a full disk, a failed flush or rename
// leaves the old file whole.

#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/util/scratch_dir.h"

namespace wn::platform {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

constexpr uid_t kNobody = 65534;

// Opens, reads everything, writes `bytes` and commits: the first error, or 0.
int replace(const std::string& path, const std::string& bytes, std::string* old = nullptr) {
  AtomicFile f;
  if (int e = f.begin_replacement(path)) return e;
  char buf[256];
  long n;
  while ((n = f.read(buf, sizeof buf)) > 0)
    if (old) old->append(buf, static_cast<size_t>(n));
  f.write(bytes);
  return f.commit();
}

// Runs `body` in a child process as the unprivileged user; its result is
// the child's exit code.
int as_nobody(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(200);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 300;
}

class AtomicReplace : public ::testing::Test {
 protected:
  std::string at(const std::string& rel) const { return dir.path() + "/" + rel; }
  test::ScratchDir dir;
};

TEST_F(AtomicReplace, ALinkIsFollowedAndStaysALink) {
  write_file("shared/WALL.DAT", "old\r\n");
  fs::create_directory(at("board"));
  fs::create_symlink("../shared/WALL.DAT", at("board/WALL.DAT"));
  std::string old;
  ASSERT_EQ(replace(at("board/WALL.DAT"), "new\r\n", &old), 0);
  EXPECT_EQ(old, "old\r\n");
  EXPECT_TRUE(fs::is_symlink(at("board/WALL.DAT")));
  EXPECT_EQ(read_file(at("shared/WALL.DAT")), "new\r\n");
  // Nothing of ours was left in either directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(at("board")), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(at("shared")), fs::directory_iterator()), 1);
}

TEST_F(AtomicReplace, ALinkToNothingIsAnErrorAtOnce) {
  fs::create_symlink("gone/WALL.DAT", at("WALL.DAT"));
  fs::create_symlink("LOOP.B", at("LOOP.A"));
  fs::create_symlink("LOOP.A", at("LOOP.B"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(replace(at("WALL.DAT"), "x"), 2);
  EXPECT_EQ(replace(at("LOOP.A"), "x"), 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(fs::is_symlink(at("WALL.DAT")));
  EXPECT_FALSE(fs::exists(at("gone")));
}

// A sysop freezes a file by taking away its write bits: the door, even as
// the superuser, leaves it as it is.
TEST_F(AtomicReplace, AReadOnlyFileKeepsItsContents) {
  write_file("WALL.DAT", "frozen\r\n");
  fs::permissions(at("WALL.DAT"), fs::perms(0444));
  AtomicFile f;
  EXPECT_EQ(f.begin_replacement(at("WALL.DAT")), 5);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(read_file(at("WALL.DAT")), "frozen\r\n");
}

// Only names of the door's own making go: a sysop's backups beside the
// file, whatever their age or likeness, stay.
TEST_F(AtomicReplace, StaleTemporaryFilesGoOnceTheLockIsHeld) {
  write_file("WALL.DAT", "w");
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(10);
  struct Entry {
    const char* name;
    bool old;
    bool stays;
  } entries[] = {
      {".WALL.DAT.t00c0ffee00c0ffee", true, false},  // a killed save's
      {".WALL.DAT.t00c0ffee00c0ffef", false, true},  // too young to be sure
      {".WALL.DAT.t00c0ffee00c0ffe", true, true},    // not our naming
      {".WALL.DAT.t00C0FFEE00C0FFEE", true, true},
      {".WALL.DAT.a1B2c3", true, true},
      {".WALL.DAT.backup", true, true},
      {".WALL.DAT.v2", true, true},
      {".WALL.DAT.v20240101", true, true},
      {"WALL.DAT.t00c0ffee00c0ffee", true, true},
      {".OTHER.DAT.t00c0ffee00c0ffee", true, true},  // another file's: its own lock
  };
  for (const Entry& e : entries) {
    write_file(e.name, "t");
    if (e.old) fs::last_write_time(at(e.name), old);
  }
  ASSERT_EQ(replace(at("WALL.DAT"), "w2"), 0);
  for (const Entry& e : entries) EXPECT_EQ(fs::exists(at(e.name)), e.stays) << e.name;
  EXPECT_EQ(read_file(at("WALL.DAT")), "w2");
}

// A replacement known whole at the start that the file already holds
// changes nothing on disk: the same inode and time, no temporary left.
// Anything else replaces it.
TEST_F(AtomicReplace, TheSameContentsLeaveTheFileUntouched) {
  auto replace_whole = [](const std::string& path, const std::string& bytes) {
    AtomicFile f;
    if (int e = f.begin_replacement_with(path, bytes)) return e;
    return f.commit();
  };
  struct Case {
    const char* old;  // nullptr: no file yet
    const char* now;
    bool untouched;
  } cases[] = {
      {"-1 0 0-1 -1Y ALICE\r\n", "-1 0 0-1 -1Y ALICE\r\n", true},
      {"", "", true},
      {nullptr, "", true},  // made to hold the lock, and kept: it is the new file
      {"-1 0 0-1 -1Y ALICE\r\n", "-1 0 0-1 -1Y ALICf\r\n", false},  // same size
      {"-1 0 0-1 -1Y ALICE\r\n", "-1 0 0-1 -1Y ALICE", false},      // a prefix
      {"-1 0", "-1 0 0-1", false},
  };
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const Case& c : cases) {
    const std::string file = at("PCBOARD.SYS");
    fs::remove(file);
    struct stat before {};
    if (c.old) {
      write_file(file, c.old);
      fs::last_write_time(file, long_ago);
      ASSERT_EQ(stat(file.c_str(), &before), 0);
    }
    ASSERT_EQ(replace_whole(file, c.now), 0) << c.now;
    EXPECT_EQ(read_file(file), c.now);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    if (c.old) {
      EXPECT_EQ(after.st_ino == before.st_ino && fs::last_write_time(file) == long_ago, c.untouched)
          << c.now;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << c.now;
  }

  // So too where the file would be rewritten in place (a closed directory).
  fs::permissions(dir.path(), fs::perms(0755));
  write_file("WALL.DAT", "wall\r\n");
  fs::permissions(at("WALL.DAT"), fs::perms(0666));
  fs::last_write_time(at("WALL.DAT"), long_ago);
  EXPECT_EQ(as_nobody([&] { return replace_whole(at("WALL.DAT"), "wall\r\n"); }), 0);
  EXPECT_EQ(fs::last_write_time(at("WALL.DAT")), long_ago);
  EXPECT_EQ(as_nobody([&] { return replace_whole(at("WALL.DAT"), "WALL\r\n"); }), 0);
  EXPECT_EQ(read_file(at("WALL.DAT")), "WALL\r\n");
}

// Stand-ins for the system calls under a replacement, failing as a disk,
// a flush or a rename can.
constexpr long kRoomOnDisk = 8;  // bytes a filling disk still takes

long fill_disk(int fd, const char* bytes, size_t n) {
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at >= kRoomOnDisk) {
    errno = ENOSPC;
    return -1;
  }
  return write(fd, bytes, std::min(n, static_cast<size_t>(kRoomOnDisk - at)));
}
long too_large(int, const char*, size_t) {
  errno = EFBIG;
  return -1;
}
int flush_fails(int) {
  errno = EIO;
  return -1;
}
int flush_finds_disk_full(int) {
  errno = ENOSPC;
  return -1;
}
int rename_denied(const char*, const char*) {
  errno = EACCES;
  return -1;
}

// A replacement that fails at any step leaves the old file whole, no
// temporary beside it and the lock free; the error is the DOS code of the
// failure (39 a full disk).
TEST_F(AtomicReplace, AFailingStepLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    void (*fail)(FileCalls&);
    int error;
  } cases[] = {
      {"disk full while writing", [](FileCalls& c) { c.write = fill_disk; }, 39},
      {"file too large", [](FileCalls& c) { c.write = too_large; }, 39},
      {"flush fails", [](FileCalls& c) { c.flush = flush_fails; }, 31},
      {"flush finds the disk full", [](FileCalls& c) { c.flush = flush_finds_disk_full; }, 39},
      {"rename denied", [](FileCalls& c) { c.rename = rename_denied; }, 5},
  };
  const std::string old = "the old wall, whole\r\n";
  const std::string file = at("WALL.DAT");
  for (const Case& c : cases) {
    for (bool whole_at_start : {false, true}) {
      SCOPED_TRACE(std::string(c.what) +
                   (whole_at_start ? ", begin_replacement_with" : ", begin_replacement"));
      write_file(file, old);
      FileCalls calls = FileCalls::os();
      c.fail(calls);
      {
        AtomicFile f(calls);
        const std::string now = "a new wall, longer than the room left on the disk\r\n";
        ASSERT_EQ(whole_at_start ? f.begin_replacement_with(file, now) : f.begin_replacement(file),
                  0);
        if (!whole_at_start) f.write(now);
        EXPECT_EQ(f.commit(), c.error);
        EXPECT_FALSE(f.is_open());
      }
      EXPECT_EQ(read_file(file), old);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
      // Unlocked: the next replacement goes through.
      EXPECT_EQ(replace(file, "next\r\n"), 0);
      EXPECT_EQ(read_file(file), "next\r\n");
    }
  }
}

// A door that may write the file but not its directory (files 0666 in a
// root-owned 0755 directory): the file is rewritten in place, keeping its
// inode, owner and mode. One it may not write, or a new one it cannot
// create, is access denied and nothing changes.
TEST_F(AtomicReplace, AClosedDirectoryIsRewrittenInPlace) {
  fs::permissions(dir.path(), fs::perms(0755));
  write_file("WALL.DAT", "a long old wall line\r\nand another\r\n");
  fs::permissions(at("WALL.DAT"), fs::perms(0666));
  write_file("SHUT.DAT", "shut\r\n");
  fs::permissions(at("SHUT.DAT"), fs::perms(0644));
  struct stat before {};
  ASSERT_EQ(stat(at("WALL.DAT").c_str(), &before), 0);

  EXPECT_EQ(as_nobody([&] {
              AtomicFile f;
              if (int e = f.begin_replacement(at("WALL.DAT"))) return e;
              if (!f.in_place()) return 100;
              char buf[64];
              if (f.read(buf, sizeof buf) <= 0) return 101;
              f.write("short\r\n");
              return f.commit();
            }),
            0);
  EXPECT_EQ(read_file(at("WALL.DAT")), "short\r\n");
  struct stat after {};
  ASSERT_EQ(stat(at("WALL.DAT").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_mode & 07777, 0666u);

  EXPECT_EQ(as_nobody([&] { return replace(at("SHUT.DAT"), "changed"); }), 5);
  EXPECT_EQ(read_file(at("SHUT.DAT")), "shut\r\n");
  EXPECT_EQ(as_nobody([&] { return replace(at("NEW.DAT"), "new"); }), 5);
  EXPECT_FALSE(fs::exists(at("NEW.DAT")));
}

// Where the rename would be refused or would split the file, it is
// rewritten in place, and the call and the check say so alike: a sticky
// directory holding another user's file, a file with a second hard link
// (whose names all keep it).
TEST_F(AtomicReplace, StickyDirectoriesAndHardLinksAreRewrittenInPlace) {
  fs::permissions(dir.path(), fs::perms(01777));
  write_file("WALL.DAT", "root's wall\r\n");
  fs::permissions(at("WALL.DAT"), fs::perms(0666));
  fs::create_directory(at("other"));
  write_file("other/LIST.DAT", "shared list\r\n");
  fs::permissions(at("other"), fs::perms(0777));
  fs::permissions(at("other/LIST.DAT"), fs::perms(0666));
  fs::create_hard_link(at("other/LIST.DAT"), at("other/BOARD2.DAT"));
  struct Case {
    std::string path;
    const char* words;
  } cases[] = {{at("WALL.DAT"), "sticky"}, {at("other/LIST.DAT"), "hard links"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    struct stat before {};
    ASSERT_EQ(stat(c.path.c_str(), &before), 0);
    EXPECT_EQ(as_nobody([&] {
                const ReplacePlan plan = replace_way(c.path);
                if (plan.way != ReplaceWay::in_place) return 100;
                if (plan.reason.find(c.words) == std::string::npos) return 101;
                AtomicFile f;
                if (int e = f.begin_replacement(c.path, Locking::beside)) return e;
                if (!f.in_place() || f.reason() != plan.reason) return 102;
                f.write("new\r\n");
                return f.commit();
              }),
              0);
    struct stat after {};
    ASSERT_EQ(stat(c.path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(read_file(c.path), "new\r\n");
  }
  EXPECT_EQ(read_file(at("other/BOARD2.DAT")), "new\r\n");
  // Its own file in a sticky directory is the door's to rename over.
  EXPECT_EQ(as_nobody([&] {
              if (replace(at("MINE.DAT"), "one") != 0) return 1;
              return replace_way(at("MINE.DAT")).way == ReplaceWay::crash_proof ? 0 : 2;
            }),
            0);
}

// chattr +i and +a refuse even the superuser: the reason names them.
TEST_F(AtomicReplace, UnchangeableFilesAreNamedForWhatMakesThemSo) {
  for (const char* flag : {"+i", "+a"}) {
    SCOPED_TRACE(flag);
    write_file("WALL.DAT", "kept\r\n");
    const std::string set = std::string("chattr ") + flag + " " + at("WALL.DAT") + " 2>/dev/null";
    if (std::system(set.c_str()) != 0) GTEST_SKIP() << "chattr does not work here";
    AtomicFile f;
    EXPECT_EQ(f.begin_replacement(at("WALL.DAT"), Locking::beside), 5);
    EXPECT_NE(f.reason().find(std::string("chattr ") + flag), std::string::npos) << f.reason();
    const ReplacePlan plan = replace_way(at("WALL.DAT"));
    EXPECT_EQ(plan.way, ReplaceWay::unchangeable);
    EXPECT_EQ(plan.reason, f.reason());
    std::system(("chattr -i -a " + at("WALL.DAT")).c_str());
    EXPECT_EQ(read_file(at("WALL.DAT")), "kept\r\n");
    fs::remove(at("WALL.DAT"));
  }
}

}  // namespace
}  // namespace wn::platform
