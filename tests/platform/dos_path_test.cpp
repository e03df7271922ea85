#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/dos_files.h"
#include "platform/environment.h"
#include "tests/util/scratch_dir.h"

namespace wn::platform {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// A drive C over a scratch tree:  PCB/Main/users, PCB/Main/USERS, PCB/Main/Users
class DosPath : public ::testing::Test {
 protected:
  DosPath() {
    write_file("PCB/Main/users", "lower");
    write_file("PCB/Main/Users", "mixed");
    write_file("PCB/Main/CNAMES", "c");
    setenv("DOSDRIVE_C", root().c_str(), 1);
    unsetenv("DOSDRIVE_Q");
    unsetenv("DOSDRIVE_D");
  }
  ~DosPath() override { unsetenv("DOSDRIVE_C"); }
  std::string root() const { return dir.path(); }
  std::string resolved(std::string_view name) {
    ResolvedPath r = resolve_dos_path(name);
    EXPECT_EQ(r.error, 0) << name;
    return r.path;
  }
  test::ScratchDir dir;
};

TEST_F(DosPath, DriveMapAndBothSeparators) {
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\CNAMES"), root() + "/PCB/Main/CNAMES");
  EXPECT_EQ(resolved("c:/pcb/main/cnames"), root() + "/PCB/Main/CNAMES");
  EXPECT_EQ(resolved("C:\\\\PCB//Main\\CNAMES"), root() + "/PCB/Main/CNAMES");
  EXPECT_EQ(resolved("C:\\"), root());
  // ".." never climbs above a drive's root.
  EXPECT_EQ(resolved("C:\\..\\..\\PCB\\.\\MAIN\\..\\MAIN\\CNAMES"), root() + "/PCB/Main/CNAMES");
}

TEST_F(DosPath, UnmappedDriveIsPathNotFound) {
  EXPECT_EQ(resolve_dos_path("Q:\\X").error, 3);
  setenv("DOSDRIVE_D", "", 1);  // empty: not mapped either
  EXPECT_EQ(resolve_dos_path("D:X").error, 3);
  int h = -1;
  EXPECT_EQ(file_open("Q:\\X", DosAccess::read, h), kDosPathNotFound);
  EXPECT_EQ(h, -1);
}

TEST_F(DosPath, CaseInsensitiveWithTheExactNamePreferred) {
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\Users"), root() + "/PCB/Main/Users");  // exact
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\users"), root() + "/PCB/Main/users");  // exact
  // No exact match: the first in byte order ("Users" < "users").
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\USERS"), root() + "/PCB/Main/Users");
}

// Matches found by a scan are kept for later names, but every change to a
// directory is seen: a new better match, a match removed, a directory put
// in another's place, a file made after it was not found.
TEST_F(DosPath, KeptMatchesFollowEveryChangeOfTheDirectory) {
  // Wait (bounded) until the tree's time stamps are behind the clock, so
  // that the first scans are kept.
  const std::string main_dir = root() + "/PCB/Main";
  for (int i = 0; i < 300; ++i) {
    struct stat st {};
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    ASSERT_EQ(stat(main_dir.c_str(), &st), 0);
    if (st.st_ctim.tv_sec + 2 < now.tv_sec ||
        (st.st_ctim.tv_nsec != 0 &&
         (st.st_ctim.tv_sec < now.tv_sec ||
          (st.st_ctim.tv_sec == now.tv_sec && st.st_ctim.tv_nsec < now.tv_nsec))))
      break;
    usleep(10'000);
  }
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\USERS"), main_dir + "/Users");
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\USERS"), main_dir + "/Users");

  write_file(main_dir + "/USErs", "earlier in byte order");
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\USERS"), main_dir + "/USErs");
  fs::remove(main_dir + "/USErs");
  fs::remove(main_dir + "/Users");
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\USERS"), main_dir + "/users");

  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\NEWONE"), main_dir + "/NEWONE");
  write_file(main_dir + "/NewOne", "made during the run");
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\NEWONE"), main_dir + "/NewOne");

  fs::rename(main_dir, root() + "/PCB/Old");
  write_file(root() + "/PCB/main/uSERS", "another directory");
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\USERS"), root() + "/PCB/main/uSERS");
}

TEST_F(DosPath, NewFilesKeepTheirCaseAndMissingDirectoriesFail) {
  EXPECT_EQ(resolved("C:\\PCB\\MAIN\\NewFile.Txt"), root() + "/PCB/Main/NewFile.Txt");
  EXPECT_EQ(resolve_dos_path("C:\\PCB\\NOPE\\FILE").error, 3);
  EXPECT_EQ(resolve_dos_path("C:\\PCB\\MAIN\\CNAMES\\X").error, 3);  // a file is no directory

  int h = -1;
  ASSERT_EQ(file_create("C:\\PCB\\MAIN\\Wall.Dat", h), 0);
  file_close(h);
  EXPECT_TRUE(fs::exists(root() + "/PCB/Main/Wall.Dat"));
  EXPECT_EQ(file_create("C:\\PCB\\NOPE\\X", h), kDosPathNotFound);
  EXPECT_EQ(file_open("C:\\PCB\\MAIN\\NONE", DosAccess::read, h), kDosFileNotFound);
}

TEST_F(DosPath, RelativeRootedAndCurrentDirectory) {
  fs::current_path(root() + "/PCB/Main");
  EXPECT_EQ(resolved("cnames"), "./CNAMES");
  // A relative ".." climbs from the current directory but, as a rooted
  // one, never above the drive's root.
  EXPECT_EQ(resolved("..\\MAIN\\CNAMES"), root() + "/PCB/Main/CNAMES");
  EXPECT_EQ(resolve_dos_path("..\\..\\..\\..\\..\\tmp\\escaped").error, 3);  // no C:\TMP
  EXPECT_EQ(resolved("C:..\\..\\..\\..\\escaped"), root() + "/escaped");
  EXPECT_EQ(resolved("..\\..\\..\\..\\escaped"), root() + "/escaped");
  EXPECT_EQ(current_drive_root(), root());
  EXPECT_EQ(resolved("\\PCB\\MAIN\\CNAMES"),
            root() + "/PCB/Main/CNAMES");  // the current drive's root
  EXPECT_EQ(dos_current_directory(), "C:\\PCB\\Main");
  EXPECT_EQ(resolved("C:CNAMES"), current_directory() + "/CNAMES");

  unsetenv("DOSDRIVE_C");
  EXPECT_EQ(current_drive_root(), "/");
  EXPECT_EQ(dos_current_directory(), [&] {
    std::string s = root() + "/PCB/Main";
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }());
}

TEST_F(DosPath, TrailingDotsOfAComponentAreDropped) {
  write_file("PCB/GEN/BLT15", "bulletin");
  EXPECT_EQ(resolved("C:\\PCB\\GEN\\BLT15."), root() + "/PCB/GEN/BLT15");
  EXPECT_EQ(resolved("C:\\PCB.\\GEN..\\blt15."), root() + "/PCB/GEN/BLT15");
  EXPECT_EQ(resolved("C:\\PCB\\GEN\\NEW."), root() + "/PCB/GEN/NEW");  // a new file too
  int h = -1;
  ASSERT_EQ(file_open("C:\\PCB\\GEN\\BLT15.", DosAccess::read, h), 0);
  file_close(h);
}

TEST_F(DosPath, FindFirstRenameDelete) {
  EXPECT_TRUE(find_first("C:\\PCB\\MAIN\\cnames"));
  EXPECT_TRUE(find_first("C:\\PCB\\MAIN"));  // directories count
  EXPECT_TRUE(find_first("C:\\PCB\\MAIN\\CN*.*"));
  EXPECT_TRUE(find_first("C:\\PCB\\MAIN\\?NAMES"));
  EXPECT_FALSE(find_first("C:\\PCB\\MAIN\\X*"));
  EXPECT_FALSE(find_first(""));

  write_file(root() + "/EVENT.SYS", "sys");
  write_file(root() + "/EVENT.BAT", "bat");
  EXPECT_EQ(file_rename("C:\\EVENT.SYS", "C:\\EVENT.BAT"), kDosAccessDenied);  // never replaces
  EXPECT_EQ(test::read_file(root() + "/EVENT.BAT"), "bat");
  EXPECT_EQ(file_delete("C:\\event.bat"), 0);
  EXPECT_EQ(file_rename("C:\\EVENT.SYS", "C:\\EVENT.BAT"), 0);
  EXPECT_EQ(test::read_file(root() + "/EVENT.BAT"), "sys");
  EXPECT_EQ(file_delete("C:\\EVENT.SYS"), kDosFileNotFound);
  EXPECT_EQ(file_delete("C:\\PCB"), kDosAccessDenied);
}

TEST(DosErrors, ErrnoMapping) {
  EXPECT_EQ(dos_error_from_errno(ENOENT), 2);
  EXPECT_EQ(dos_error_from_errno(ENOTDIR), 3);
  EXPECT_EQ(dos_error_from_errno(EMFILE), 4);
  for (int e : {EACCES, EPERM, EROFS, EISDIR}) EXPECT_EQ(dos_error_from_errno(e), 5) << e;
  EXPECT_EQ(dos_error_from_errno(EBADF), 6);
}

}  // namespace
}  // namespace wn::platform
