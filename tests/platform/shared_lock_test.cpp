// The shared-file lock at its seam: what a distributed file system answers
// (a cache that still leads a name to a replaced file, ESTALE and ENOENT at
// any step, O_DIRECT refused, a lock file removed or planted, a save that
// died between the rename and the record) is scripted through FileCalls on
// a local directory said to be shared; the holder reads the newest version
// every time, or stops naming what is wrong, and never blocks.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "platform/atomic_file.h"
#include "tests/support/lock_holder.h"
#include "tests/util/scratch_dir.h"

namespace wn::platform {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

// A directory on "shared storage" with a set clock: a pause moves it on.
struct SharedDir {
  SharedDir() {
    calls.shared = [](const char*) { return true; };
    calls.now_ms = [this] { return now; };
    calls.pause = [this](int ms) { now += ms; };
    calls.drop_cache = [this](int) { ++dropped; };
    // A wait for a held lock by the set clock.
    calls.lock_waiting = [this](int fd, const std::function<bool()>& give_up) {
      for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK) return errno;
        if (give_up()) return EINTR;
        now += 100;
      }
    };
  }
  std::string at(const std::string& rel) const { return dir.path() + "/" + rel; }
  // The version names beside WALL.DAT.
  std::vector<std::string> versions() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".WALL.DAT.v", 0) == 0)
        names.push_back(e.path().filename().string());
    return names;
  }
  std::optional<LockRecord> record() const {
    return parse_lock_record(read_file(at(".WALL.DAT.lock")).substr(0, 4096), "WALL.DAT");
  }
  test::ScratchDir dir;
  FileCalls calls = FileCalls::os();
  long long now = 0;
  int dropped = 0;
};

// Locks, reads it all, adds `line`, commits: the first error, or 0.
int add_line(const FileCalls& calls, const std::string& path, const std::string& line) {
  AtomicFile f(calls);
  if (int e = f.begin_replacement(path, Locking::beside)) return e;
  std::string old;
  char buf[64];
  long n;
  while ((n = f.read(buf, sizeof buf)) > 0) old.append(buf, static_cast<size_t>(n));
  if (n < 0) return f.error();
  f.write(old + line + "\n");
  return f.commit();
}

TEST(LockRecord, BothReleasesRecordsAreRead) {
  const std::string v = version_name("WALL.DAT", 0x1234);
  EXPECT_EQ(v, ".WALL.DAT.v0000000000001234");
  struct Case {
    std::string bytes;
    bool read;
    std::string version;
    uint64_t generation;
  } cases[] = {
      {lock_record_text({.inode = 77, .size = 5, .version = v, .generation = 0x1234}), true, v,
       0x1234},
      // The earlier release's: versions by the inode in hex, no generation.
      {"WALLNOTE-LOCK 77 5 .WALL.DAT.v4d\n", true, ".WALL.DAT.v4d", 0},
      // Its shorter record written over a longer one: the first line counts.
      {"WALLNOTE-LOCK 77 5 .WALL.DAT.v4d\n0000000001234\n", true, ".WALL.DAT.v4d", 0},
      {"WALLNOTE-LOCK 77 5 - 0\n", true, "", 0},
      // Another file's version, or a path, is nobody's version here.
      {"WALLNOTE-LOCK 77 5 .OTHER.DAT.v0000000000001234 1234\n", true, "", 0},
      {"WALLNOTE-LOCK 77 5 ../WALL.DAT.v0000000000001234 1234\n", true, "", 0},
      {"WALLNOTE-LOCK 77 -5 .WALL.DAT.v4d\n", false, "", 0},
      {"WALLNOTE-LOCK 77\n", false, "", 0},
      {std::string(4096, '\0'), false, "", 0},
      {"", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto r = parse_lock_record(c.bytes, "WALL.DAT");
    ASSERT_EQ(r.has_value(), c.read);
    if (!r) continue;
    EXPECT_EQ(r->inode, 77u);
    EXPECT_EQ(r->version, c.version);
    EXPECT_EQ(r->generation, c.generation);
  }
}

// Each save names its version by the next generation, once; the record
// says which is the newest, and only that version's name stays.
TEST(SharedLock, EachVersionGetsTheNextGenerationsName) {
  SharedDir d;
  const std::string wall = d.at("WALL.DAT");
  uint64_t last = 0;
  for (const char* line : {"one", "two", "three"}) {
    ASSERT_EQ(add_line(d.calls, wall, line), 0);
    const auto r = d.record();
    ASSERT_TRUE(r);
    if (last) {
      EXPECT_EQ(r->generation, last + 1);
    }
    last = r->generation;
    EXPECT_EQ(r->version, version_name("WALL.DAT", r->generation));
    EXPECT_EQ(d.versions(), std::vector<std::string>{r->version});
    struct stat named {
    }, version{};
    ASSERT_EQ(stat(wall.c_str(), &named), 0);
    ASSERT_EQ(stat(d.at(r->version).c_str(), &version), 0);
    EXPECT_EQ(named.st_ino, version.st_ino);
    EXPECT_EQ(r->inode, named.st_ino);
  }
  EXPECT_EQ(read_file(wall), "one\ntwo\nthree\n");
  // Larger than a client keeps a small file's pages: read from the server.
  EXPECT_GE(fs::file_size(d.at(".WALL.DAT.lock")), 1u << 20);
}

// What a client answers while another machine's save is news to it, each
// for the first few asks: the holder looks again within the one deadline
// and reads the newest contents. Past the deadline a name that never
// comes right is "file not found", never another file's contents.
TEST(SharedLock, ACachesAnswersAreLookedPast) {
  struct Case {
    const char* what;
    // Installs the scripted answer; `left` counts down the asks it holds.
    std::function<void(SharedDir&, int& left)> script;
  } cases[] = {
      {"ESTALE at the open of the file, by either name",
       [](SharedDir& d, int& left) {
         d.calls.open = [&, real = d.calls.open](const char* p, int f, mode_t m) {
           const std::string name = fs::path(p).filename().string();
           const bool data = name == "WALL.DAT" || name.rfind(".WALL.DAT.v", 0) == 0;
           if (data && !(f & O_CREAT) && left > 0) {
             --left;
             errno = ESTALE;
             return -1;
           }
           return real(p, f, m);
         };
       }},
      {"ENOENT at the read (the open went out with it)",
       [](SharedDir& d, int& left) {
         d.calls.read_at = [&, real = d.calls.read_at](int fd, char* b, size_t n, long long o) {
           struct stat st {};
           if (::fstat(fd, &st) == 0 && st.st_size < (1 << 20) && left > 0) {
             --left;
             errno = ENOENT;
             return -1L;
           }
           return real(fd, b, n, o);
         };
       }},
      {"ESTALE at the lock",
       [](SharedDir& d, int& left) {
         d.calls.flock = [&, real = d.calls.flock](int fd, int op) {
           if (left > 0) {
             --left;
             errno = ESTALE;
             return -1;
           }
           return real(fd, op);
         };
       }},
      {"a stale size from fstat (the cache's old attributes)",
       [](SharedDir& d, int& left) {
         d.calls.fstat = [&, real = d.calls.fstat](int fd, struct stat* st) {
           const int r = real(fd, st);
           if (r == 0 && S_ISREG(st->st_mode) && st->st_size > 0 && st->st_size < (1 << 20) &&
               left > 0) {
             --left;
             st->st_size -= 1;
           }
           return r;
         };
       }},
  };
  for (const Case& c : cases) {
    for (int asks : {3, 1000}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(asks) + " asks");
      SharedDir d;
      const std::string wall = d.at("WALL.DAT");
      ASSERT_EQ(add_line(d.calls, wall, "one"), 0);
      int left = asks;
      c.script(d, left);
      const int e = add_line(d.calls, wall, "two");
      if (asks < 100) {
        EXPECT_EQ(e, 0);
        EXPECT_EQ(read_file(wall), "one\ntwo\n");
      } else {
        EXPECT_NE(e, 0);
        EXPECT_EQ(read_file(wall), "one\n");
      }
      EXPECT_LE(d.now, 4 * kLookAgainMs);  // one deadline, not one a step
    }
  }
}

// A file system without hard links keeps no versions: the holder goes by
// the name and looks again while this machine's cache still leads it to
// the file the record says was replaced.
TEST(SharedLock, WithoutVersionsTheNameIsLookedAtUntilItIsTheRecordsFile) {
  SharedDir d;
  d.calls.link = [](const char*, const char*) {
    errno = EPERM;
    return -1;
  };
  const std::string wall = d.at("WALL.DAT");
  ASSERT_EQ(add_line(d.calls, wall, "one"), 0);
  const int old = ::open(wall.c_str(), O_RDWR);  // what a stale cache still has
  ASSERT_EQ(add_line(d.calls, wall, "two"), 0);
  EXPECT_TRUE(d.versions().empty());
  int stale = 5;
  d.calls.open = [&, real = d.calls.open](const char* p, int f, mode_t m) {
    if (p == wall && stale > 0 && !(f & O_CREAT)) {
      --stale;
      return ::dup(old);  // the cached, replaced file
    }
    return real(p, f, m);
  };
  ASSERT_EQ(add_line(d.calls, wall, "three"), 0);
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(read_file(wall), "one\ntwo\nthree\n");
  ::close(old);
}

// O_DIRECT refused, at the open or at the read: the record is read after
// the lock file's cached pages are dropped, and still leads to the newest.
TEST(SharedLock, ODirectRefusedDropsTheCacheInstead) {
  for (bool at_open : {true, false}) {
    SCOPED_TRACE(at_open ? "at the open" : "at the read");
    SharedDir d;
    std::map<int, bool> direct;
    d.calls.open = [&, real = d.calls.open](const char* p, int f, mode_t m) {
      if ((f & O_DIRECT) && at_open) {
        errno = EINVAL;
        return -1;
      }
      const int fd = real(p, f, m);
      if (fd >= 0) direct[fd] = (f & O_DIRECT) != 0;
      return fd;
    };
    d.calls.read_at = [&, real = d.calls.read_at](int fd, char* b, size_t n, long long o) {
      if (direct[fd] && (::fcntl(fd, F_GETFL) & O_DIRECT)) {
        errno = EINVAL;
        return -1L;
      }
      return real(fd, b, n, o);
    };
    const std::string wall = d.at("WALL.DAT");
    ASSERT_EQ(add_line(d.calls, wall, "one"), 0);
    const int dropped = d.dropped;
    ASSERT_EQ(add_line(d.calls, wall, "two"), 0);
    EXPECT_GT(d.dropped, dropped);
    EXPECT_EQ(read_file(wall), "one\ntwo\n");
    ASSERT_TRUE(d.record());
  }
}

// A save that died between the rename and the record (or could not write
// the record) left the record on the version before: the next holder
// finds the newer one, though its cache still leads the name to the old.
TEST(SharedLock, ASaveThatRenamedWithoutTheRecordIsFound) {
  SharedDir d;
  const std::string wall = d.at("WALL.DAT");
  ASSERT_EQ(add_line(d.calls, wall, "one"), 0);
  const auto before = d.record();
  ASSERT_TRUE(before);
  const int old = ::open(wall.c_str(), O_RDWR);  // what a stale cache still has
  {
    FileCalls no_record = d.calls;
    no_record.write_at = [&, real = d.calls.write_at](int fd, const char* b, size_t n,
                                                      long long o) {
      struct stat st {};
      if (::fstat(fd, &st) == 0 && st.st_size >= (1 << 20)) {
        errno = EIO;
        return -1L;
      }
      return real(fd, b, n, o);
    };
    ASSERT_EQ(add_line(no_record, wall, "two"), 0);
  }
  EXPECT_EQ(d.record()->generation, before->generation);
  d.calls.open = [&, real = d.calls.open](const char* p, int f, mode_t m) {
    if (p == wall && !(f & O_CREAT)) return ::dup(old);
    return real(p, f, m);
  };
  ASSERT_EQ(add_line(d.calls, wall, "three"), 0);
  ::close(old);
  EXPECT_EQ(read_file(wall), "one\ntwo\nthree\n");
  EXPECT_EQ(d.record()->generation, before->generation + 2);
}

// What may sit at the lock file's name or the file's: the door stops
// naming it, at once, and the file's target is untouched.
TEST(SharedLock, APlantedLockFileIsAStopThatNamesIt) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> plant;
    const char* words;
  } cases[] = {
      {"a symbolic link as the lock file",
       [](const std::string& dir) { fs::create_symlink(dir + "/target", dir + "/.WALL.DAT.lock"); },
       "symbolic link"},
      {"a FIFO as the lock file",
       [](const std::string& dir) { mkfifo((dir + "/.WALL.DAT.lock").c_str(), 0666); }, "FIFO"},
      {"a directory as the lock file",
       [](const std::string& dir) { fs::create_directory(dir + "/.WALL.DAT.lock"); }, "directory"},
      {"a FIFO as the file",
       [](const std::string& dir) {
         fs::remove(dir + "/WALL.DAT");
         mkfifo((dir + "/WALL.DAT").c_str(), 0666);
       },
       "FIFO"},
      // A copy of /dev/null (made where the tests may make devices).
      {"a device as the file",
       [](const std::string& dir) {
         fs::remove(dir + "/WALL.DAT");
         if (mknod((dir + "/WALL.DAT").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
           mkfifo((dir + "/WALL.DAT").c_str(), 0666);
       },
       "a "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    write_file("WALL.DAT", "wall\n");
    write_file("target", "someone else's\n");
    c.plant(dir.path());
    AtomicFile f;
    EXPECT_EQ(f.begin_replacement(dir.path() + "/WALL.DAT", Locking::beside), 5);
    EXPECT_NE(f.reason().find(c.words), std::string::npos) << f.reason();
    EXPECT_EQ(read_file("target"), "someone else's\n");
    const ReplacePlan plan = replace_way(dir.path() + "/WALL.DAT");
    EXPECT_NE(plan.way, ReplaceWay::crash_proof) << plan.reason;
  }
}

// A lock file removed or replaced while a node holds it is no lock: before
// the lock the node takes the new one; during the save its rename is
// called off, and the file stays as it was.
TEST(SharedLock, ALockFileRemovedMidSaveIsNoLock) {
  SharedDir d;
  const std::string wall = d.at("WALL.DAT");
  ASSERT_EQ(add_line(d.calls, wall, "one"), 0);
  bool removed = false;
  d.calls.flock = [&, real = d.calls.flock](int fd, int op) {
    if (!removed) {
      removed = true;
      fs::remove(d.at(".WALL.DAT.lock"));
    }
    return real(fd, op);
  };
  ASSERT_EQ(add_line(d.calls, wall, "two"), 0);
  EXPECT_EQ(read_file(wall), "one\ntwo\n");

  AtomicFile f(d.calls);
  ASSERT_EQ(f.begin_replacement(wall, Locking::beside), 0);
  fs::remove(d.at(".WALL.DAT.lock"));
  f.write("lost?\n");
  EXPECT_EQ(f.commit(), kLockLost);
  EXPECT_NE(f.reason().find("removed or replaced"), std::string::npos);
  EXPECT_EQ(read_file(wall), "one\ntwo\n");
}

// A real process holding the lock: a wait ends soon after the call does,
// and at the limit as a stop naming the holder. One holding only the
// file's own lock (not the protocol's) holds up nobody.
TEST(SharedLock, AWaitForAHeldLockEndsWithTheCallOrAtTheLimit) {
  SharedDir d;
  const std::string wall = d.at("WALL.DAT");
  ASSERT_EQ(add_line(d.calls, wall, "one"), 0);

  {
    test::LockHolder only_the_file(wall);
    EXPECT_EQ(add_line(d.calls, wall, "two"), 0);
  }

  test::LockHolder holder(d.at(".WALL.DAT.lock"));
  {
    AtomicFile f(d.calls);
    long long ended_at = -1;
    f.set_call_over([&] {
      if (ended_at < 0) ended_at = d.now + 500;
      return d.now >= ended_at;
    });
    EXPECT_EQ(f.begin_replacement(wall, Locking::beside), kCallEnded);
    EXPECT_LT(d.now - ended_at, 1000);
  }
  {
    AtomicFile f(d.calls);
    EXPECT_EQ(f.begin_replacement(wall, Locking::beside), kLockWaitOver);
    EXPECT_GE(d.now, AtomicFile::kLockWaitSeconds * 1000LL);
    EXPECT_NE(f.reason().find("process " + std::to_string(holder.pid())), std::string::npos)
        << f.reason();
  }
  holder.release();
  EXPECT_EQ(read_file(wall), "one\ntwo\n");
}

// A stop lets go of every lock the process holds before it says anything.
TEST(SharedLock, AStopAbandonsEveryOpenReplacement) {
  test::ScratchDir dir;
  write_file("WALL.DAT", "wall\n");
  write_file("LIST.DAT", "list\n");
  AtomicFile wall, list;
  ASSERT_EQ(wall.begin_replacement(dir.path() + "/WALL.DAT", Locking::beside), 0);
  ASSERT_EQ(list.begin_replacement(dir.path() + "/LIST.DAT", Locking::beside), 0);
  wall.write("changed\n");
  abandon_all_replacements();
  EXPECT_FALSE(wall.is_open());
  EXPECT_FALSE(list.is_open());
  const int fd = ::open((dir.path() + "/.WALL.DAT.lock").c_str(), O_RDWR);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
  EXPECT_EQ(read_file("WALL.DAT"), "wall\n");
}

// The system's wait for a held lock: it ends when asked to, and the wait
// given up on keeps nothing locked once the holder lets go.
TEST(SharedLock, TheWaitInAThreadGivesUpAndLetsGo) {
  test::ScratchDir dir;
  const std::string file = dir.path() + "/.WALL.DAT.lock";
  const FileCalls calls = FileCalls::os();
  auto fd_of = [&] { return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); };
  test::LockHolder holder(file);
  int asked = 0;
  const int fd = fd_of();
  EXPECT_EQ(calls.lock_waiting(fd, [&] { return ++asked == 3; }), EINTR);
  ::close(fd);
  holder.release();
  // The thread given up on gets the lock now, and lets go of it.
  const int again = fd_of();
  int looks = 0;  // five seconds, then a failure rather than a hang
  EXPECT_EQ(calls.lock_waiting(again, [&] { return ++looks > 50; }), 0);
  ::close(again);
}

}  // namespace
}  // namespace wn::platform
