// Nodes on two machines sharing one board through a distributed file
// system: every note a caller is told was added is on the wall, once and
// whole, and every caller is on the caller list. The two machines are two
// mounts of one volume, each with its own client caches; the truth is read
// from the volume's brick, where the server keeps the files.
//
// tools/test-cluster.sh brings the volume up, runs this with
//   WN_CLUSTER_MOUNTS="MOUNT_A MOUNT_B"   the two mounts
//   WN_CLUSTER_BRICK=DIR                  the brick's directory
//   WN_CLUSTER_SETUP=NAME                 what the figures are labelled
//   WN_CLUSTER_FS=glusterfs               what the mounts are, for the check
// and takes it down again. Without them the test skips.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/door_config.h"
#include "host/user_record.h"
#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kNodes = 10;
constexpr int kRounds = 10;
constexpr int kSingleSaves = 10;
constexpr int kWallSize = 39;
constexpr int kListEntries = 20;
constexpr size_t kListEntrySize = 64;
constexpr size_t kListNode = 38;
// A save on a loaded volume is slow, but never this slow.
constexpr auto kWait = 90s;

std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream words(text);
  return {std::istream_iterator<std::string>(words), {}};
}

std::vector<std::string> lines_of(const std::string& wall) {
  std::vector<std::string> out;
  for (size_t at = 0; at < wall.size();) {
    size_t end = wall.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(wall.substr(at) + "<torn>");
      break;
    }
    out.push_back(wall.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The file's bytes, read as a node's reader would; a read that fails
// (another machine replaced the file under it) is told by `ok`.
std::string read_file(const std::string& path, bool* ok = nullptr) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool good = fd >= 0;
  char buf[4096];
  while (good) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      good = got == 0;
      break;
    }
    out.append(buf, static_cast<size_t>(got));
  }
  if (fd >= 0) ::close(fd);
  if (ok) *ok = good;
  return out;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

// One board made on the volume through the first mount, seen by path below
// either mount and on the brick.
class SharedBoard {
 public:
  SharedBoard(std::vector<std::string> mounts, std::string brick, int nodes = kNodes)
      : mounts_(std::move(mounts)), brick_(std::move(brick)) {
    std::string templ = mounts_[0] + "/b.XXXXXX";
    if (!mkdtemp(templ.data())) ADD_FAILURE() << "no board directory on " << mounts_[0];
    name_ = fs::path(templ).filename().string();
    for (int node = 1; node <= nodes; ++node) {
      std::string command = std::string(WN_BUILD_DIR) + "/make-sample-bbs " + templ +
                            " --dropfile door32 --screens off --users " +
                            std::to_string(nodes + 2) + " --nodes " + std::to_string(nodes) +
                            " --node " + std::to_string(node) + " --caller " +
                            std::to_string(node + 1) + " --wallnotes 0" +
                            (node > 1 ? " --door-file-only" : "") + " >/dev/null";
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    DoorConfig c;
    const std::string bytes = WallBoard::read(on(0, "DOOR/WALLNOTE.CNF"));
    std::copy_n(bytes.begin(), std::min(bytes.size(), DoorConfig::kSize), c.bytes().begin());
    c.set_min_security(0);
    c.set_ask_unvalidated(false);
    c.set_show_wall(true);
    c.set_wall_size(kWallSize);
    c.set_show_callers(true);
    c.set_callers_shown(static_cast<int16_t>(std::max(kListEntries, nodes)));
    c.set_pause_after_lists(false);
    c.set_make_bulletin(true);
    c.set_bulletin_file("WALLBLT");
    WallBoard::write(on(0, "DOOR/WALLNOTE.CNF"), std::string(c.bytes().begin(), c.bytes().end()));
  }
  ~SharedBoard() {
    std::error_code ec;
    fs::remove_all(mounts_[0] + "/" + name_, ec);
  }

  // `rel` below the board through mount m.
  std::string on(size_t m, const std::string& rel) const {
    return mounts_[m] + "/" + name_ + "/" + rel;
  }
  // `rel` as the server keeps it.
  std::string on_brick(const std::string& rel) const { return brick_ + "/" + name_ + "/" + rel; }
  size_t mount_of(int node) const { return static_cast<size_t>(node - 1) % mounts_.size(); }

  DoorProcess::Options door(int node) const {
    const size_t m = mount_of(node);
    DoorProcess::Options o;
    o.args = {"WALLNOTE.CNF", on(m, "NODE" + std::to_string(node) + "/DOOR32.SYS")};
    o.cwd = on(m, "DOOR");
    o.program = env_or_empty("WN_CLUSTER_DOOR");  // e.g. a wrapper that traces it
    return o;
  }

 private:
  std::vector<std::string> mounts_;
  std::string brick_;
  std::string name_;
};

// What a round of calls did, added up over the rounds.
struct Tally {
  int runs = 0;
  int lost = 0;
  int lost_silently = 0;  // told "added", door exited 0, not on the wall
  int stopped = 0;        // door exit code not 0
  int torn = 0;
  int duplicated = 0;
  int list_lost = 0;  // callers missing from the caller list
  std::vector<double> single_ms, crowd_ms;
  std::vector<std::string> faults;
};

// Readers on every mount that look at the wall as fast as they can: each
// read is whole lines the nodes wrote (or nothing).
class WallReaders {
 public:
  WallReaders(const SharedBoard& board, size_t mounts) {
    for (size_t m = 0; m < mounts; ++m)
      threads_.emplace_back([this, path = board.on(m, "DOOR/WALLNOTE.DAT")] {
        while (!done_) {
          bool ok = false;
          const std::string wall = read_file(path, &ok);
          if (!ok) failed_reads_++;
          for (const std::string& line : lines_of(wall))
            if (!line.starts_with("node ") || line.ends_with("<torn>")) {
              if (torn_++ == 0) first_ = line;
              break;
            }
          reads_++;
          std::this_thread::sleep_for(2ms);
        }
      });
  }
  ~WallReaders() { stop(); }
  void stop() {
    done_ = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  int torn() const { return torn_; }
  int reads() const { return reads_; }
  int failed_reads() const { return failed_reads_; }
  const std::string& first() const { return first_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<int> torn_{0}, reads_{0}, failed_reads_{0};
  std::string first_;
  std::vector<std::thread> threads_;
};

// One call on each of `nodes` that adds `note_of(node)` at the same moment
// as the others; the wall and the caller list are then checked on the brick.
void round_of_calls(const SharedBoard& board, const std::vector<int>& nodes, const std::string& tag,
                    Tally& t, std::vector<double>& save_ms) {
  const std::vector<std::string> before = lines_of(read_file(board.on_brick("DOOR/WALLNOTE.DAT")));
  std::vector<std::unique_ptr<VirtualCaller>> callers;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (int node : nodes) {
    callers.push_back(std::make_unique<VirtualCaller>());
    doors.push_back(std::make_unique<DoorProcess>(*callers.back(), board.door(node)));
  }
  std::vector<std::string> notes;
  for (size_t i = 0; i < nodes.size(); ++i) {
    notes.push_back("node " + std::to_string(nodes[i]) + " " + tag);
    VirtualCaller& c = *callers[i];
    if (!c.read_until("add a Wallnote? ", kWait).ends_with("add a Wallnote? ")) continue;
    c.read_until(": ", kWait);
    c.send("Y\r");
    c.read_until("-)", kWait);
  }
  // All the notes at once.
  std::vector<Clock::time_point> sent;
  for (size_t i = 0; i < nodes.size(); ++i) {
    callers[i]->send(notes[i] + "\r");
    sent.push_back(Clock::now());
  }
  std::vector<bool> told(nodes.size(), false);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const std::string seen = callers[i]->read_until("has been added", kWait);
    told[i] = seen.ends_with("has been added");
    if (told[i])
      save_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent[i]).count());
  }
  std::vector<int> codes;
  for (size_t i = 0; i < nodes.size(); ++i) {
    callers[i]->wait_for_hang_up(kWait);
    const auto code = doors[i]->wait_exit();
    codes.push_back(code.value_or(-1));
    if (codes.back() != 0) {
      t.stopped++;
      t.faults.push_back(tag + ": node " + std::to_string(nodes[i]) + " exit " +
                         std::to_string(codes.back()) + ": " + doors[i]->output().substr(0, 300));
    }
    if (t.stopped) {
      const std::string record = read_file(board.on_brick("DOOR/$door.err"));
      t.faults.push_back(tag + ": $door.err ends: " +
                         record.substr(record.size() > 600 ? record.size() - 600 : 0));
    }
  }
  t.runs += static_cast<int>(nodes.size());

  const std::vector<std::string> after = lines_of(read_file(board.on_brick("DOOR/WALLNOTE.DAT")));
  std::map<std::string, int> count;
  for (const std::string& line : after) {
    count[line]++;
    if (line.ends_with("<torn>")) t.torn++;
  }
  for (const auto& [line, n] : count)
    if (n > 1) t.duplicated += n - 1;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (count[notes[i]] > 0) continue;
    t.lost++;
    if (told[i] && codes[i] == 0) t.lost_silently++;
    t.faults.push_back(tag + ": note of node " + std::to_string(nodes[i]) + " lost" +
                       (told[i] ? " (the caller was told it was added)" : ""));
  }
  // Older notes stay, but for the oldest that the wall's size pushes out
  // (a save keeps the newest wall size of them, and its own).
  const size_t kept = std::min(before.size() + nodes.size(), static_cast<size_t>(kWallSize) + 1);
  if (after.size() != kept)
    t.faults.push_back(tag + ": the wall holds " + std::to_string(after.size()) + " notes, not " +
                       std::to_string(kept));
  for (size_t i = before.size() + nodes.size() - kept; i < before.size(); ++i)
    if (count[before[i]] == 0) {
      t.lost++;
      t.faults.push_back(tag + ": an older note lost: " + before[i]);
    }

  // The newest entries of the caller list are this round's callers, one each,
  // and those of earlier calls follow; a round of more callers than the list
  // holds fills it with callers of this round, none twice.
  const std::string list = read_file(board.on_brick("DOOR/WALLNOTE.CLL"));
  const size_t held = std::min(nodes.size(), list.size() / kListEntrySize);
  std::multiset<int> listed;
  for (size_t e = 0; e < held; ++e)
    listed.insert(static_cast<unsigned char>(list[e * kListEntrySize + kListNode]));
  for (int node : nodes)
    if (listed.count(node) > 1 || (held == nodes.size() && listed.count(node) == 0)) {
      t.list_lost++;
      t.faults.push_back(tag + ": node " + std::to_string(node) + "'s caller is " +
                         (listed.count(node) ? "on the list twice" : "not on the list"));
    }
  for (int node : listed)
    if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) {
      t.list_lost++;
      t.faults.push_back(tag + ": the list's newest entries hold node " + std::to_string(node) +
                         ", not of this round");
    }
}

// wallnote --check on the board through one mount, as the host would run it
// with the caller's connection at descriptor 3: its output and exit code.
std::pair<std::string, int> check_board(const SharedBoard& board) {
  const std::string command = "exec 3</dev/null; cd '" + board.on(0, "DOOR") + "' && " +
                              WN_BUILD_DIR + "/wallnote --check WALLNOTE.CNF '" +
                              board.on(0, "NODE1/DOOR32.SYS") + "' 2>&1";
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return {"cannot run " + command, -1};
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = ::pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(SharedStorage, NodesOnTwoMachinesLoseNoNote) {
  const std::vector<std::string> mounts = words_of(env_or_empty("WN_CLUSTER_MOUNTS"));
  const std::string brick = env_or_empty("WN_CLUSTER_BRICK");
  const std::string setup = env_or_empty("WN_CLUSTER_SETUP");
  if (mounts.empty() || brick.empty()) GTEST_SKIP() << "no shared volume (tools/test-cluster.sh)";

  SharedBoard board(mounts, brick);
  Tally t;
  int reads = 0, failed_reads = 0;
  {
    WallReaders readers(board, mounts.size());
    // A first call makes the caller list; then every node saves at once.
    round_of_calls(board, {1}, "first", t, t.single_ms);
    std::vector<int> all;
    for (int node = 1; node <= kNodes; ++node) all.push_back(node);
    for (int round = 1; round <= kRounds; ++round)
      round_of_calls(board, all, "round " + std::to_string(round), t, t.crowd_ms);
    // Saves alone, the machines taking turns, each after the other's.
    for (int i = 1; i < kSingleSaves; ++i)
      round_of_calls(board, {1 + i % 2}, "alone " + std::to_string(i), t, t.single_ms);
    readers.stop();
    t.torn += readers.torn();
    if (readers.torn()) t.faults.push_back("a reader saw a torn wall: " + readers.first());
    EXPECT_GT(readers.reads(), 0);
    failed_reads = readers.failed_reads();
    reads = readers.reads();
  }

  // The check knows the storage: a call starts, and it names the volume's
  // options that no client can see.
  const auto [checked, code] = check_board(board);
  EXPECT_EQ(code, 0) << checked;
  if (env_or_empty("WN_CLUSTER_FS") == "glusterfs") {
    EXPECT_NE(checked.find(": on GlusterFS ("), std::string::npos) << checked;
    EXPECT_NE(checked.find("performance.md-cache-timeout"), std::string::npos) << checked;
  }

  std::printf(
      "%s: %d runs: %d notes lost (%d silently), %d doors stopped, %d torn, %d duplicated, "
      "%d callers lost from the list; one save: median %.0f ms, p90 %.0f ms; ten at once: "
      "median %.0f ms, p90 %.0f ms; readers: %d reads, %d failed\n",
      setup.c_str(), t.runs, t.lost, t.lost_silently, t.stopped, t.torn, t.duplicated, t.list_lost,
      percentile(t.single_ms, 0.5), percentile(t.single_ms, 0.9), percentile(t.crowd_ms, 0.5),
      percentile(t.crowd_ms, 0.9), reads, failed_reads);
  for (const std::string& f : t.faults) ADD_FAILURE() << f;
  EXPECT_EQ(t.lost + t.stopped + t.torn + t.duplicated + t.list_lost, 0);
}

// The figures of saves at once: WN_CLUSTER_SCALE="1 10 40" saves that
// many nodes at the same moment, spread over the mounts, a few rounds each,
// and prints the median and p90 of the time from a note sent to "added".
// Every save is checked as above. Without the variable the test skips.
TEST(SharedStorage, SavesAtOnce) {
  const std::vector<std::string> mounts = words_of(env_or_empty("WN_CLUSTER_MOUNTS"));
  std::vector<int> scale;
  for (const std::string& n : words_of(env_or_empty("WN_CLUSTER_SCALE")))
    scale.push_back(std::stoi(n));
  const std::string brick = env_or_empty("WN_CLUSTER_BRICK");
  if (mounts.empty() || brick.empty() || scale.empty())
    GTEST_SKIP() << "no shared volume or no WN_CLUSTER_SCALE (tools/test-cluster.sh --measure)";
  for (const int nodes : scale) {
    SharedBoard board(mounts, brick, nodes);
    Tally t;
    std::vector<double> ms;
    round_of_calls(board, {1}, "first", t, t.single_ms);
    std::vector<int> all;
    for (int node = 1; node <= nodes; ++node) all.push_back(node);
    // About forty saves for each figure, at least three rounds.
    const int rounds = std::max(3, 40 / nodes);
    for (int round = 1; round <= rounds; ++round)
      round_of_calls(board, all, std::to_string(nodes) + " at once, round " + std::to_string(round),
                     t, ms);
    std::printf(
        "%s: %d node%s saving at once, %zu saves over %zu mount%s: median %.1f ms, "
        "p90 %.1f ms; %d lost, %d stopped\n",
        env_or_empty("WN_CLUSTER_SETUP").c_str(), nodes, nodes == 1 ? "" : "s", ms.size(),
        mounts.size(), mounts.size() == 1 ? "" : "s", percentile(ms, 0.5), percentile(ms, 0.9),
        t.lost, t.stopped);
    std::fflush(stdout);
    for (const std::string& f : t.faults) ADD_FAILURE() << f;
    EXPECT_EQ(t.lost + t.stopped + t.torn + t.duplicated + t.list_lost, 0);
  }
}

// A host on one machine changes a caller's record in the user file (the
// sysop's editor, the host's own logoff); a moment later the caller calls
// on the other machine. The door there reads the record and writes it back
// at logoff: what it read must be the changed record, not the one its
// machine's client still holds from the call before.
TEST(SharedStorage, ARecordChangedOnAnotherMachineIsNotWrittenBackStale) {
  const std::vector<std::string> mounts = words_of(env_or_empty("WN_CLUSTER_MOUNTS"));
  const std::string brick = env_or_empty("WN_CLUSTER_BRICK");
  if (mounts.size() < 2 || brick.empty())
    GTEST_SKIP() << "no shared volume (tools/test-cluster.sh)";
  const std::string gap_text = env_or_empty("WN_CLUSTER_USER_GAP_MS");
  const auto gap = std::chrono::milliseconds(gap_text.empty() ? 50 : std::stoi(gap_text));
  constexpr int kCalls = 40;
  constexpr int kCaller = 2;

  std::string templ = mounts[0] + "/u.XXXXXX";
  ASSERT_TRUE(mkdtemp(templ.data())) << "no board directory on " << mounts[0];
  const std::string name = fs::path(templ).filename().string();
  const std::string on_a = mounts[0] + "/" + name, on_b = mounts[1] + "/" + name;
  const std::string make = std::string(WN_BUILD_DIR) + "/make-sample-bbs " + on_a +
                           " --drive C --screens off --users 4 --wallnotes 0 >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  DoorConfig c;
  const std::string bytes = WallBoard::read(on_a + "/DOOR/WALLNOTE.CNF");
  std::copy_n(bytes.begin(), std::min(bytes.size(), DoorConfig::kSize), c.bytes().begin());
  c.set_min_security(0);
  c.set_ask_unvalidated(false);
  c.set_show_wall(true);
  WallBoard::write(on_a + "/DOOR/WALLNOTE.CNF", std::string(c.bytes().begin(), c.bytes().end()));

  const size_t city = static_cast<size_t>(kCaller - 1) * UserRecord::kSize + UserRecord::kCity;
  const size_t date = city - UserRecord::kCity + UserRecord::kLastDateOn;
  int stale = 0, stopped = 0;
  std::vector<std::string> faults;
  for (int call = 1; call <= kCalls; ++call) {
    // The other machine's change, written in place as a host writes a record.
    char changed[UserRecord::kCityWidth + 1];
    std::snprintf(changed, sizeof changed, "%-24s", ("CHANGED " + std::to_string(call)).c_str());
    {
      const int fd = ::open((on_b + "/PCB/MAIN/USERS").c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0) << on_b << "/PCB/MAIN/USERS";
      ASSERT_EQ(::pwrite(fd, changed, UserRecord::kCityWidth, static_cast<off_t>(city)),
                static_cast<ssize_t>(UserRecord::kCityWidth));
      // A date no logoff writes, to see that the door wrote the record back.
      ASSERT_EQ(::pwrite(fd, "000000", UserRecord::kDateWidth, static_cast<off_t>(date)),
                static_cast<ssize_t>(UserRecord::kDateWidth));
      ::close(fd);
    }
    std::this_thread::sleep_for(gap);
    const std::string door_file = std::string(WN_BUILD_DIR) + "/make-sample-bbs " + on_a +
                                  " --drive C --door-file-only >/dev/null";
    ASSERT_EQ(std::system(door_file.c_str()), 0) << door_file;
    VirtualCaller caller;
    DoorProcess::Options o;
    o.args = {"NONE", "C:\\PCB"};
    o.env = {{"DOSDRIVE_C", on_a}};
    o.cwd = on_a + "/DOOR";
    o.program = env_or_empty("WN_CLUSTER_DOOR");
    DoorProcess door(caller, o);
    // The caller hangs up at the wall's question: the door logs the call
    // off, which dates the record, and writes it back.
    if (!caller.read_until("add a Wallnote? ", kWait).ends_with("add a Wallnote? "))
      faults.push_back("call " + std::to_string(call) +
                       ": no wall question: " + caller.transcript().substr(0, 300));
    caller.hang_up();
    const int code = door.wait_exit(kWait).value_or(-1);
    if (code != 0) {
      stopped++;
      faults.push_back("call " + std::to_string(call) + ": exit " + std::to_string(code) + ": " +
                       door.output().substr(0, 300));
    }
    const std::string users = read_file(brick + "/" + name + "/PCB/MAIN/USERS");
    const std::string kept = users.substr(std::min(users.size(), city), UserRecord::kCityWidth);
    if (users.substr(std::min(users.size(), date), UserRecord::kDateWidth) == "000000")
      faults.push_back("call " + std::to_string(call) + ": the door did not write the record");
    if (kept != std::string(changed, UserRecord::kCityWidth)) {
      stale++;
      if (faults.size() < 5)
        faults.push_back("call " + std::to_string(call) + ": the record was written back with \"" +
                         kept + "\"");
    }
  }
  std::error_code ec;
  fs::remove_all(on_a, ec);
  std::printf(
      "%s: user record changed on the other machine %lld ms before each call: %d of %d "
      "written back stale, %d doors stopped\n",
      env_or_empty("WN_CLUSTER_SETUP").c_str(), static_cast<long long>(gap.count()), stale, kCalls,
      stopped);
  for (const std::string& f : faults) ADD_FAILURE() << f;
  EXPECT_EQ(stale + stopped, 0);
}

}  // namespace
}  // namespace wn::test
