// Another process holding a shared file's lock, as a sysop's script or a
// stuck client does: a node waiting to save ends as soon as the host ends
// the call, saying the note was not saved; and a sysop who restores the
// wall under the same lock, as the README says, while nodes save, keeps
// the restore.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/wall_board.h"
#include "tests/support/lock_holder.h"
#include "tests/support/virtual_caller.h"

using namespace std::chrono_literals;

namespace wn::test {
namespace {

// Whether process `pid` has `name` open (it is waiting for its lock).
bool has_open(pid_t pid, const std::string& name) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dp = opendir(fds.c_str());
  if (!dp) return false;
  bool found = false;
  while (dirent* e = readdir(dp)) {
    char target[4096];
    const ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target);
    if (n > 0 && std::string(target, static_cast<size_t>(n)).ends_with(name)) found = true;
  }
  closedir(dp);
  return found;
}

TEST(HeldLock, ANodeWaitingForAHeldLockEndsSoonAfterTheHostsSignal) {
  WallBoard board;
  WallBoard::write(board.wall_file(), wall_lines(1, 3));
  const std::string lock = board.path("DOOR/.WALLNOTE.DAT.lock");
  LockHolder holder(lock);
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  caller.read_until("add a Wallnote? ");
  caller.send("Y\r");
  caller.read_until("-)");
  caller.send("never saved\r");
  const auto waiting_since = std::chrono::steady_clock::now();
  while (!has_open(door.pid(), ".WALLNOTE.DAT.lock") &&
         std::chrono::steady_clock::now() - waiting_since < 30s)
    std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(has_open(door.pid(), ".WALLNOTE.DAT.lock")) << caller.transcript();
  EXPECT_TRUE(door.running());

  const auto signalled = std::chrono::steady_clock::now();
  kill(door.pid(), SIGTERM);
  const std::optional<int> code = door.wait_exit(30s);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  holder.release();
  ASSERT_TRUE(code.has_value());
  std::printf("a node waiting for a held lock ended %.3f s after SIGTERM\n", took);
  EXPECT_LT(took, 3.0);  // within a second, on a quiet machine
  EXPECT_NE(board.caller_log().find("Wallnote Not Saved!"), std::string::npos)
      << board.caller_log();
  EXPECT_EQ(board.caller_log().find("Wallnote Added!"), std::string::npos);
  EXPECT_EQ(WallBoard::read(board.wall_file()), wall_lines(1, 3));
}

// The README's restore, word for word, while ten nodes save at once: the
// wall ends as the backup plus notes saved after it, never with a line of
// the wall the backup replaced.
TEST(HeldLock, ARestoreUnderTheLockSticks) {
  constexpr int kNodes = 10;
  WallBoard board;
  board.set_wall_size(39);
  WallBoard::write(board.wall_file(), wall_lines(1, 5));
  WallBoard::write(board.path("backup"), wall_lines(20, 24));

  std::vector<std::unique_ptr<VirtualCaller>> callers;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (int n = 0; n < kNodes; ++n) {
    callers.push_back(std::make_unique<VirtualCaller>());
    doors.push_back(std::make_unique<DoorProcess>(*callers.back(), board.door()));
  }
  for (auto& caller : callers) {
    caller->read_until("add a Wallnote? ", 60s);
    caller->send("Y\r");
  }
  for (auto& caller : callers) caller->read_until("-)", 60s);
  std::set<std::string> notes;
  for (int n = 0; n < kNodes; ++n) {
    notes.insert("restore race " + std::to_string(n));
    callers[static_cast<size_t>(n)]->send("restore race " + std::to_string(n) + "\r");
    if (n == kNodes / 2) {
      const std::string restore =
          "cd " + board.path("") + " && flock DOOR/.WALLNOTE.DAT.lock cp backup DOOR/WALLNOTE.DAT";
      ASSERT_EQ(std::system(restore.c_str()), 0);
    }
  }
  for (auto& door : doors) EXPECT_EQ(door->wait_exit(60s), 0);

  const std::string wall = WallBoard::read(board.wall_file());
  EXPECT_TRUE(wall.starts_with(wall_lines(20, 24))) << wall;
  std::istringstream lines(wall.substr(wall_lines(20, 24).size()));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_EQ(notes.count(line), 1u) << line << "\n" << wall;
  }
}

}  // namespace
}  // namespace wn::test
