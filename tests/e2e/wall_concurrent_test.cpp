// Several nodes adding wallnotes at the same moment: every note arrives, and
// nobody ever reads a half-written wall.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

using namespace std::chrono_literals;

namespace wn::test {
namespace {

// `nodes` calls on the board, each waiting at its wallnote's entry line.
struct NodesAtEntry {
  std::vector<std::unique_ptr<VirtualCaller>> callers;
  std::vector<std::unique_ptr<DoorProcess>> doors;

  NodesAtEntry(const WallBoard& board, int nodes, std::chrono::milliseconds wait) {
    for (int n = 0; n < nodes; ++n) {
      callers.push_back(std::make_unique<VirtualCaller>());
      doors.push_back(std::make_unique<DoorProcess>(*callers.back(), board.door()));
    }
    for (auto& caller : callers) {
      caller->read_until("add a Wallnote? ", wait);
      caller->send("Y\r");
    }
    for (auto& caller : callers) caller->read_until("-)", wait);
  }
};

TEST(WallConcurrency, EveryNoteArrivesAndTheFileIsAlwaysWhole) {
  constexpr int kNodes = 6;
  WallBoard board;
  DoorConfig config = board.config();
  config.set_wall_size(39);  // room for every note
  board.set_config(config);
  const std::string initial = wall_lines(1, 10);
  WallBoard::write(board.wall_file(), initial);

  std::set<std::string> known;
  for (int i = 1; i <= 10; ++i)
    known.insert(std::string("note ") + (i < 10 ? "0" : "") + std::to_string(i));
  std::vector<std::string> notes;
  for (int n = 1; n <= kNodes; ++n) notes.push_back("hello from node " + std::to_string(n));
  known.insert(notes.begin(), notes.end());

  // A reader that looks at the wall as fast as it can while the nodes save.
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, torn{0};
  std::string first_torn;
  std::thread reader([&] {
    size_t last_lines = 0;
    while (!done) {
      std::string wall = WallBoard::read(board.wall_file());
      size_t lines = 0, at = 0;
      bool whole = !wall.empty() && wall.ends_with("\r\n");
      while (whole && at < wall.size()) {
        size_t end = wall.find("\r\n", at);
        whole = known.count(wall.substr(at, end - at)) > 0;
        at = end + 2;
        ++lines;
      }
      if (!whole || lines < last_lines) {
        if (torn++ == 0) first_torn = wall;
      }
      last_lines = lines;
      ++reads;
    }
  });

  // Every node at its entry line first, then all notes at once.
  NodesAtEntry nodes(board, kNodes, kDefaultWait);
  auto& callers = nodes.callers;
  auto& doors = nodes.doors;
  for (int n = 0; n < kNodes; ++n)
    callers[static_cast<size_t>(n)]->send(notes[static_cast<size_t>(n)] + "\r");
  for (auto& door : doors) EXPECT_EQ(door->wait_exit(), 0);
  done = true;
  reader.join();

  EXPECT_EQ(torn.load(), 0) << first_torn;
  EXPECT_GT(reads.load(), 0);
  std::string wall = WallBoard::read(board.wall_file());
  EXPECT_TRUE(wall.starts_with(initial)) << wall;
  for (const std::string& note : notes)
    EXPECT_NE(wall.find(note + "\r\n"), std::string::npos) << note;
  EXPECT_EQ(wall.size(), initial.size() + kNodes * (notes[0].size() + 2));
}

// Twenty nodes save at once and every third is killed the moment its note
// is sent: the wall is always whole, every note a caller was told was
// added is on it, a killed node's note is there whole or not at all, and
// the lock a killed node held lets the next call save.
TEST(WallConcurrency, NodesKilledWhileSavingLoseNoOtherNote) {
  constexpr int kNodes = 20;
  WallBoard board;
  DoorConfig config = board.config();
  config.set_wall_size(39);
  board.set_config(config);
  WallBoard::write(board.wall_file(), "");

  std::vector<std::string> notes;
  for (int n = 1; n <= kNodes + 1; ++n) notes.push_back("note of node " + std::to_string(n));
  const std::set<std::string> known(notes.begin(), notes.end());

  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      const std::string wall = WallBoard::read(board.wall_file());
      for (size_t at = 0; at < wall.size();) {
        const size_t end = wall.find("\r\n", at);
        if (end == std::string::npos || !known.count(wall.substr(at, end - at))) {
          torn++;
          break;
        }
        at = end + 2;
      }
    }
  });

  NodesAtEntry nodes(board, kNodes, 60s);
  auto& callers = nodes.callers;
  auto& doors = nodes.doors;
  auto killed = [](size_t n) { return n % 3 == 2; };
  for (size_t n = 0; n < kNodes; ++n) {
    callers[n]->send(notes[n] + "\r");
    if (killed(n)) ::kill(doors[n]->pid(), SIGKILL);
  }
  std::vector<bool> told(kNodes);
  for (size_t n = 0; n < kNodes; ++n) {
    if (killed(n)) continue;
    told[n] = callers[n]->read_until("has been added", 60s).ends_with("has been added");
    EXPECT_TRUE(told[n]) << "node " << n + 1;
  }
  for (size_t n = 0; n < kNodes; ++n)
    EXPECT_EQ(doors[n]->wait_exit(60s), killed(n) ? 128 + SIGKILL : 0) << "node " << n + 1;

  // One more call saves: no lock was left held.
  {
    VirtualCaller caller;
    DoorProcess door(caller, board.door());
    caller.read_until("add a Wallnote? ", 60s);
    caller.send("Y\r");
    caller.read_until("-)", 60s);
    caller.send(notes[kNodes] + "\r");
    EXPECT_TRUE(caller.read_until("has been added", 60s).ends_with("has been added"));
    EXPECT_EQ(door.wait_exit(60s), 0);
  }
  done = true;
  reader.join();

  EXPECT_EQ(torn.load(), 0);
  const std::string wall = WallBoard::read(board.wall_file());
  for (size_t n = 0; n <= kNodes; ++n) {
    const size_t count = [&] {
      size_t c = 0;
      for (size_t at = wall.find(notes[n] + "\r\n"); at != std::string::npos;
           at = wall.find(notes[n] + "\r\n", at + 1))
        c += at == 0 || wall[at - 1] == '\n' ? 1 : 0;
      return c;
    }();
    EXPECT_LE(count, 1u) << notes[n];
    if (n == kNodes || told[n]) {
      EXPECT_EQ(count, 1u) << notes[n] << "\n" << wall;
    }
  }
}

}  // namespace
}  // namespace wn::test
