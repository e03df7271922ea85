// Several nodes adding wallnotes at the same moment: every note arrives, and
// nobody ever reads a half-written wall.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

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

  std::vector<std::unique_ptr<VirtualCaller>> callers;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (int n = 0; n < kNodes; ++n) {
    callers.push_back(std::make_unique<VirtualCaller>());
    doors.push_back(std::make_unique<DoorProcess>(*callers.back(), board.door()));
  }
  // Every node at its entry line first, then all notes at once.
  for (auto& caller : callers) {
    caller->read_until("add a Wallnote? ");
    caller->send("Y\r");
  }
  for (auto& caller : callers) caller->read_until("-)");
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

}  // namespace
}  // namespace wn::test
