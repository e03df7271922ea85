// The last-callers list end to end: the built door on sample boards, the
// test playing the caller, WALLNOTE.CLL and the bulletin read afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/cp437.h"
#include "door/caller_list_state.h"
#include "tests/e2e/screens_call.h"
#include "tests/e2e/wall_board.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/sysop_pty.h"
#include "tests/support/text_count.h"
#include "tests/support/virtual_caller.h"
#include "util/mbf.h"

namespace wn::test {
namespace {

// Only the greeting, the caller list and the presence line: no questions,
// and no More prompt for the caller (a page length of 5 or less).
void callers_only(const WallBoard& board, int16_t callers_shown = 10) {
  UserRecord u = board.user(2);
  u.set_page_length(0);
  board.set_user(2, u);
  // The record is read, changed and written back whole, so a second call on the same board, as the
  // limit test makes with 3 and 19, alters just the limit and keeps the board's other settings.
  DoorConfig c = board.config();
  c.set_show_wall(false);
  c.set_show_callers(true);
  c.set_callers_shown(callers_shown);
  c.set_show_local_callers(false);
  c.set_make_bulletin(true);
  // The door gets a DOS path. The tests read the same file as PCB/GEN/BLT15 under the board's
  // root.
  c.set_bulletin_file("C:\\PCB\\GEN\\BLT15");
  board.set_config(c);
}

// Sets the board's call counter, from which the next call takes its number: four bytes at offset
// 12 of the message file's header, in Microsoft Binary Format. The rest of the file goes back
// unchanged, and it must hold at least 16 bytes.
void set_calls(const WallBoard& board, int32_t calls) {
  std::string header = WallBoard::read(board.path("PCB/MAIN/MSGS"));
  MbfSingle m = double_to_mbf_single(calls);
  std::copy(m.begin(), m.end(), header.begin() + 12);
  WallBoard::write(board.path("PCB/MAIN/MSGS"), header);
}

// `speed` must be exactly five characters, padded with blanks ("2400 "). Any other length would
// shift every field behind it in PCBOARD.SYS.
void set_connect_speed(const WallBoard& board, const std::string& speed) {
  std::string sys = WallBoard::read(board.path("PCB/PCBOARD.SYS"));
  sys.replace(DoorFile::kConnectSpeed, 5, speed);
  WallBoard::write(board.path("PCB/PCBOARD.SYS"), sys);
}

// The size check doesn't end the test, so the copy is bounded by what was read: a short or absent
// file leaves the rest of the list as constructed.
CallerList saved(const WallBoard& board) {
  std::string bytes = WallBoard::read(board.path("DOOR/WALLNOTE.CLL"));
  EXPECT_EQ(bytes.size(), CallerList::kSize);
  CallerList list;
  std::copy_n(bytes.begin(), std::min(bytes.size(), CallerList::kSize), list.bytes().begin());
  return list;
}

// The call numbers of the saved list, newest first.
std::vector<int32_t> saved_numbers(const WallBoard& board) {
  const CallerList list = saved(board);
  std::vector<int32_t> v;
  for (int k = 1; k <= CallerList::kEntries; ++k) {
    // Entry 1 is taken even if it is an end mark, so the result is never empty and callers may use
    // front() on it.
    if (k > 1 && list.entry(k).is_end_mark()) break;
    v.push_back(list.entry(k).call_number());
  }
  return v;
}

// With no earlier callers the door enters itself one number below the call: 12344 for call 12345.
// The caller sees the list as it was before his own entry, which is why 12345 is saved by the
// first run but appears on screen in the second.
TEST(CallersEndToEnd, FirstRunThenTheSameCallAgain) {
  WallBoard board({"--nodes", "2"});
  callers_only(board);

  std::string seen = call(board);
  // Counted in the raw bytes, because plain() drops the escape sequences.
  EXPECT_EQ(count_of(seen, "\x1b[2J"), 1u);
  EXPECT_NE(plain(seen).find(
                "[12344] ↔ The Wallnote Door from Right Here On The Wall at 16800E on Node 6.\r\n"),
            std::string::npos)
      << plain(seen);
  EXPECT_EQ(plain(seen).find("[12345]"), std::string::npos);
  EXPECT_EQ(saved_numbers(board), (std::vector<int32_t>{12345, 12344}));

  // The caller runs the door again during the same call: shown, not entered.
  seen = call(board);
  EXPECT_NE(plain(seen).find("[12345] ↔ "), std::string::npos);
  EXPECT_EQ(saved_numbers(board), (std::vector<int32_t>{12345, 12344}));
}

TEST(CallersEndToEnd, SpeedsAsTheyWereAtTheCall) {
  WallBoard board;
  callers_only(board);
  set_connect_speed(board, "2400 ");
  call(board);
  set_calls(board, 12346);
  set_connect_speed(board, "14400");
  call(board);
  // This third call is there to show the first two, since a caller's own entry is not in the list
  // he sees. Each line must keep the speed saved with it, not the one now in PCBOARD.SYS.
  set_calls(board, 12347);
  std::string text = plain(call(board));
  EXPECT_NE(text.find("[12346] ↔ Alice Archer from Springfield, Il at 14400E.\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[12345] ↔ Alice Archer from Springfield, Il at 2400E.\r\n"),
            std::string::npos)
      << text;
}

TEST(CallersEndToEnd, LocalCallsAreEnteredOnlyWhenWanted) {
  for (bool wanted : {false, true}) {
    SCOPED_TRACE(wanted);
    WallBoard board;
    callers_only(board);
    DoorConfig c = board.config();
    c.set_show_local_callers(wanted);
    board.set_config(c);
    DoorProcess::Options o = board.door();
    o.args.push_back("-");
    o.args.push_back("LOCAL");
    // Declared before the door so that it is destroyed after it: the terminal has to outlast the
    // process using it.
    SysopPty console;  // LOCAL is the sysop at the console
    o.sysop_terminal = console.path();
    o.env.emplace_back("TERM", "xterm");
    DoorProcess door(o);
    EXPECT_EQ(door.wait_exit(), 0) << door.output();
    const CallerList list = saved(board);
    // When wanted, the local call is entry 1 and pushes the door's own entry to 2. Otherwise the
    // door's entry stays first with the end mark right behind it.
    if (wanted) {
      EXPECT_EQ(list.entry(1).call_number(), 12345);
      EXPECT_EQ(list.entry(1).caller_speed_chars().substr(0, 5), "Local");
      EXPECT_EQ(list.entry(2).call_number(), 12344);
    } else {
      EXPECT_EQ(list.entry(1).call_number(), 12344);
      EXPECT_TRUE(list.entry(2).is_end_mark());
    }
  }
}

// `count` callers numbered from `first` down, end_marks after them.
void write_list(const WallBoard& board, int count, int32_t first) {
  CallerList list;
  for (int k = 1; k <= CallerList::kEntries; ++k) {
    // The setters write through into `list`, so nothing has to store `e` back.
    CallerEntry e = list.entry(k);
    if (k > count) {
      e.set_call_number(end_mark);
      continue;
    }
    // Newest first, as the door keeps them: 10 callers from 12000 run down to 11991.
    e.set_call_number(first - (k - 1));
    e.set_caller_name("CALLER " + std::to_string(k));
    e.set_caller_city("TOWN");
    e.set_caller_speed("9600 ");
  }
  WallBoard::write(board.path("DOOR/WALLNOTE.CLL"),
                   std::string(list.bytes().begin(), list.bytes().end()));
}

TEST(CallersEndToEnd, TheLimitCutsTheOldestAndARaisedLimitShowsThemAgain) {
  WallBoard board;
  callers_only(board, 10);
  write_list(board, 10, 12000);
  std::string seen = plain(call(board));
  EXPECT_EQ(count_of(seen, " ↔ "), 10u);
  EXPECT_NE(seen.find("[11991] ↔ Caller 10 "), std::string::npos);
  std::vector<int32_t> numbers = saved_numbers(board);
  // The call saw all ten old callers. Its own entry then moved them down one place, and 11991 fell
  // past the limit: 12345 and 12000 to 11992 remain.
  ASSERT_EQ(numbers.size(), 10u);
  EXPECT_EQ(numbers.front(), 12345);
  EXPECT_EQ(numbers.back(), 11992);

  // Lowered to 3, then raised again: the callers behind the cut come back
  // once the end_mark ahead of them is overwritten.
  callers_only(board, 3);
  set_calls(board, 12346);
  call(board);
  EXPECT_EQ(saved_numbers(board), (std::vector<int32_t>{12346, 12345, 12000}));
  callers_only(board, 19);
  set_calls(board, 12347);
  // This call overwrites the end mark but still shows the list as cut, so it takes one more call
  // to see the older callers again.
  call(board);
  set_calls(board, 12348);
  seen = plain(call(board));
  // Four entries lead the list (12347, 12346, 12345, 12000), and the other seven come from behind
  // the former cut.
  EXPECT_EQ(count_of(seen, " ↔ "), 11u);
  EXPECT_NE(seen.find("[11997] ↔ Caller 4 "), std::string::npos) << seen;
}

TEST(CallersEndToEnd, TheBulletinWithoutGraphicsStartsWithTheEmptyLine) {
  WallBoard board({"--graphics", "N"});
  callers_only(board);
  std::string seen = call(board);
  EXPECT_EQ(plain(seen).find("Last Few Callers"), std::string::npos);
  std::string bulletin = WallBoard::read(board.path("PCB/GEN/BLT15"));
  // The comparison is exact: colour codes are written although the caller has no graphics, the
  // caller's own call 12345 is left out, and \x1d is the CP437 byte that plain() turns into ↔.
  EXPECT_EQ(
      bulletin,
      "\r\n@X08[@X0F12344@X08]@X03 \x1d @X09The Wallnote Door from Right Here On The Wall at 16800E.\r\n");
}

// Several nodes' callers leave the door at once: every one of them is in
// the list afterwards, and the file is never seen but whole.
TEST(CallersEndToEnd, CallersOfSeveralNodesAtOnceAreAllKept) {
  constexpr int kNodes = 6;
  std::vector<std::unique_ptr<WallBoard>> boards;
  for (int i = 0; i < kNodes; ++i) {
    // Each node has its own user record (2 to 7) and call number (5000 to 5005), so a lost entry
    // can be told by its number. The limit of 19 leaves room for all six and the door's own entry.
    boards.push_back(std::make_unique<WallBoard>(std::vector<std::string>{
        "--users", "12", "--caller", std::to_string(2 + i), "--calls", std::to_string(5000 + i)}));
    callers_only(*boards.back(), 19);
  }
  // The first board's door directory is every node's.
  const std::string shared = boards[0]->door_dir();

  std::atomic<bool> running = true;
  std::atomic<int> torn = 0;
  std::thread watcher([&] {
    while (running) {
      std::error_code ec;
      auto size = std::filesystem::file_size(shared + "/WALLNOTE.CLL", ec);
      // A file that is absent or still empty is allowed, as the first door has yet to fill it. Any
      // other size means a reader caught a half-written list.
      if (!ec && size != 0 && size != CallerList::kSize) ++torn;
      std::string bytes = WallBoard::read(shared + "/WALLNOTE.CLL");
      if (!bytes.empty() && bytes.size() != CallerList::kSize) ++torn;
    }
  });

  // The doors hold on to their callers, so this vector comes first and is destroyed last. The
  // pointers keep each caller at a fixed address while the vector grows.
  std::vector<std::unique_ptr<VirtualCaller>> callers;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (int i = 0; i < kNodes; ++i) {
    callers.push_back(std::make_unique<VirtualCaller>());
    DoorProcess::Options o = boards[static_cast<size_t>(i)]->door();
    o.cwd = shared;
    doors.push_back(std::make_unique<DoorProcess>(*callers.back(), o));
  }
  // Every caller reads on, so that no door waits on its line.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (bool all = false; !all && std::chrono::steady_clock::now() < deadline;) {
    all = true;
    // The wait stands left of && so that each caller is read in every round, even after another
    // was found still busy. The other way round, one slow door would leave the rest unread and
    // blocked.
    for (auto& c : callers) all = c->wait_for_hang_up(std::chrono::milliseconds(20)) && all;
  }
  for (auto& door : doors) EXPECT_EQ(door->wait_exit(), 0);
  // The watcher runs until the last door has exited, so it covers every write. Before the join
  // only EXPECT will do: a failing ASSERT would return with the thread still joinable, which ends
  // the whole test program.
  running = false;
  watcher.join();
  EXPECT_EQ(torn, 0);

  std::string bytes = WallBoard::read(shared + "/WALLNOTE.CLL");
  ASSERT_EQ(bytes.size(), CallerList::kSize);
  CallerList list;
  std::copy_n(bytes.begin(), CallerList::kSize, list.bytes().begin());
  std::set<int32_t> numbers;
  int seeded = 0;
  for (int k = 1; k <= CallerList::kEntries && !(k > 1 && list.entry(k).is_end_mark()); ++k) {
    int32_t n = list.entry(k).call_number();
    // The door's own entry is told by name, as its number may equal a real caller's: if call 5002
    // came first, it is 5001, and counting it would hide the loss of caller 5001.
    if (list.entry(k).caller_name().starts_with("The Wallnote Door"))
      ++seeded;
    else
      numbers.insert(n);
  }
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kNodes));
  for (int i = 0; i < kNodes; ++i) EXPECT_TRUE(numbers.count(5000 + i)) << 5000 + i;
  // Nodes that start together may all find no list, yet no more than one of them may add the
  // door's entry.
  EXPECT_LE(seeded, 1);
}

// Node `node`'s own host files under PCB/N<node>, its caller user record
// `caller`; the door run for it.
DoorProcess::Options node_door(const WallBoard& board, int node, int nodes, int caller) {
  // A throwaway board supplies the two files that differ by node. They are copied into `board`
  // because `tree` is gone on return, while the message file, and so the call counter, stays
  // shared.
  SampleBbs tree({"--drive", "C", "--nodes", std::to_string(nodes), "--node", std::to_string(node),
                  "--caller", std::to_string(caller), "--users", std::to_string(nodes + 1)});
  const std::string dir = "PCB/N" + std::to_string(node);
  std::filesystem::create_directories(board.path(dir));
  WallBoard::write(board.path(dir + "/PCBOARD.DAT"), tree.read("PCB/PCBOARD.DAT"));
  WallBoard::write(board.path(dir + "/PCBOARD.SYS"), tree.read("PCB/PCBOARD.SYS"));
  DoorProcess::Options o = board.door();
  o.args[1] = "C:\\PCB\\N" + std::to_string(node);
  return o;
}

// A caller who stays in the door while others come and go erases none of
// them from the bulletin when leaving.
TEST(CallersEndToEnd, ALongCallErasesNobodyFromTheBulletin) {
  constexpr int kNodes = 5;
  WallBoard board({"--nodes", std::to_string(kNodes), "--users", std::to_string(kNodes + 1)});
  callers_only(board);
  DoorConfig c = board.config();
  c.set_show_wall(true);
  board.set_config(c);
  const std::string bulletin_path = board.path("PCB/GEN/BLT15");

  VirtualCaller staying;
  DoorProcess long_call(staying, node_door(board, 2, kNodes, 2));
  // Waiting for the question makes sure this door has read its settings and is inside the call
  // before the configuration is rewritten below.
  staying.read_until("add a Wallnote? ");

  // Calls on nodes 3 to 5 come and go meanwhile, without the wall.
  c.set_show_wall(false);
  board.set_config(c);
  for (int node = 3; node <= kNodes; ++node) {
    // Nodes 3, 4 and 5 get calls 12346, 12347 and 12348.
    set_calls(board, 12343 + node);
    VirtualCaller caller;
    DoorProcess door(caller, node_door(board, node, kNodes, node));
    EXPECT_TRUE(caller.wait_for_hang_up());
    EXPECT_EQ(door.wait_exit(), 0) << door.output();
  }
  const std::string others = WallBoard::read(bulletin_path);
  // 12348 is not expected yet: node 5's call wrote this bulletin and leaves itself out.
  for (int32_t n : {12347, 12346}) EXPECT_NE(others.find(std::to_string(n)), std::string::npos);

  set_calls(board, 12349);
  staying.send("N\r");
  EXPECT_TRUE(staying.wait_for_hang_up());
  EXPECT_EQ(long_call.wait_exit(), 0) << long_call.output();
  const std::string bulletin = WallBoard::read(bulletin_path);
  // All three came after the long call began, so they are found only if the door builds the
  // bulletin from the list as it stands on leaving, not from what it read at the start.
  for (int32_t n : {12348, 12347, 12346})
    EXPECT_NE(bulletin.find("[@X0F" + std::to_string(n) + "@X08]"), std::string::npos) << n << "\n"
                                                                                       << bulletin;
  // The entry carries the counter's value at the time of leaving, not the one from when the call
  // began.
  EXPECT_EQ(saved_numbers(board).front(), 12349);
}

}  // namespace
}  // namespace wn::test
