// The last-callers list: what the caller sees, what the bulletin gets, and
// what WALLNOTE.CLL holds afterwards.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "door/caller_list.h"
#include "tests/door/screens_harness.h"

namespace wn::test {
namespace {

class CallerListTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    DoorConfig& c = door().app.config;
    c.set_show_callers(true);
    c.set_callers_shown(10);
    c.set_show_local_callers(false);
    door().host.pcb.multi_node = true;
  }

  void write_list(const CallerList& list) { write_file("WALLNOTE.CLL", list_bytes(list)); }
  CallerList saved_list() {
    std::string bytes = read_file("WALLNOTE.CLL");
    EXPECT_EQ(bytes.size(), CallerList::kSize);
    CallerList list;
    std::copy_n(bytes.begin(), std::min(bytes.size(), CallerList::kSize), list.bytes().begin());
    return list;
  }
  // The list as it stands in the file, one entry a line: "number name".
  std::vector<std::string> saved_callers() {
    CallerList list = saved_list();
    std::vector<std::string> v;
    for (int k = 1; k <= CallerList::kEntries; ++k) {
      if (k > 1 && list.entry(k).is_end_mark()) break;
      std::string name = list.entry(k).caller_name();
      v.push_back(std::to_string(list.entry(k).call_number()) + " " +
                  name.substr(0, name.find("  ")));
    }
    return v;
  }
  // One door run's part: the list read at start-up, then shown.
  std::string run() {
    open_caller_list(door());
    show_and_update_last_callers(door());
    return received();
  }
  // The entry lines the caller saw.
  static std::vector<std::string> shown_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string text = plain(bytes);
    for (size_t at = text.find('['); at != std::string::npos; at = text.find("\r\n[", at)) {
      if (text[at] != '[') at += 2;
      size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end;
    }
    return lines;
  }
};

// `count` callers numbered first, first - 1, ..., and end_marks after them
// as in a file the door has kept.
CallerList list_of(int count, int32_t first) {
  CallerList list;
  for (int k = 1; k <= CallerList::kEntries; ++k) {
    if (k <= count)
      put_entry(list, k,
                {first - (k - 1), "CALLER " + std::to_string(k), "TOWN " + std::to_string(k)});
    else
      list.entry(k).set_call_number(end_mark);
  }
  return list;
}

TEST_F(CallerListTest, FirstRunShowsTheSeededCallerAndEntersThisOne) {
  std::string bytes = run();

  EXPECT_EQ(count_of(bytes, "\x1b[2J"), 1u);
  EXPECT_EQ(shown_lines(bytes),
            std::vector<std::string>{
                "[999] ↔ The Wallnote Door from Right Here On The Wall at 16800E on Node 6."});
  EXPECT_NE(plain(bytes).find("─── Last Few Callers"), std::string::npos);
  EXPECT_NE(local_text().find("[999] ↔ The Wallnote Door"), std::string::npos);

  EXPECT_EQ(saved_callers(),
            (std::vector<std::string>{"1000 JOHN Q. PUBLIC", "999 The Wallnote Door"}));
  const CallerList list = saved_list();
  ConstCallerEntry mine = list.entry(1);
  EXPECT_EQ(mine.caller_city(), "SPRINGFIELD, IL         ");
  EXPECT_EQ(list.bytes()[CallerEntry::kSpeed], 5);
  EXPECT_EQ(mine.caller_speed_chars().substr(0, 5), "14400");
  EXPECT_EQ(mine.caller_corrected(), 1);
  EXPECT_EQ(mine.caller_node(), 3);
}

TEST_F(CallerListTest, EntryLines) {
  CallerList list;
  put_entry(list, 1, {500, "MARY  ANN", "ST. LOUIS, MO", "2400 ", 1, 2});
  put_entry(list, 2, {499, "AL", "X", "14400", 0, 12});
  put_entry(list, 3, {498, "BO", "Y", " 9600", 0, 1});
  put_entry(list, 4, {497, "CY", "Z", "Local", 1, 4});
  put_entry(list, 5, {496, "DI-ANNA O'NEIL", "WINSTON-SALEM", "24 00", 0, 255});
  list.entry(6).set_call_number(end_mark);
  write_list(list);

  EXPECT_EQ(shown_lines(run()), (std::vector<std::string>{
                                    "[500] ↔ Mary from St. Louis, Mo at 2400E on Node 2.",
                                    "[499] ↔ Al from X at 14400 on Node 12.",
                                    "[498] ↔ Bo from Y at 9600 on Node 1.",
                                    "[497] ↔ Cy from Z at Local.",
                                    "[496] ↔ Di-Anna O'neil from Winston-Salem at 24 on Node 255.",
                                }));

  // A single node shows no node numbers.
  door().host.pcb.multi_node = false;
  std::vector<std::string> lines = shown_lines(run());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "[500] ↔ Mary from St. Louis, Mo at 2400E.");
}

TEST_F(CallerListTest, TheSameCallIsEnteredOnce) {
  write_list(list_of(3, 990));
  run();
  run();  // the caller runs the door again during the same call
  EXPECT_EQ(saved_callers(), (std::vector<std::string>{"1000 JOHN Q. PUBLIC", "990 CALLER 1",
                                                       "989 CALLER 2", "988 CALLER 3"}));
}

TEST_F(CallerListTest, LocalCallsAreEnteredOnlyWhenWanted) {
  write_list(list_of(2, 990));
  door().host.connect_text = "Local";
  door().host.door_file.set_connect_speed("Local");

  std::string bytes = run();
  EXPECT_EQ(shown_lines(bytes).size(), 2u);
  EXPECT_EQ(saved_callers(), (std::vector<std::string>{"990 CALLER 1", "989 CALLER 2"}));

  door().app.config.set_show_local_callers(true);
  run();
  EXPECT_EQ(saved_callers(),
            (std::vector<std::string>{"1000 JOHN Q. PUBLIC", "990 CALLER 1", "989 CALLER 2"}));
  EXPECT_EQ(shown_lines(run())[0], "[1000] ↔ John Q. Public from Springfield, Il at Local.");
}

TEST_F(CallerListTest, TheLimitCutsTheOldestAndRaisingItShowsThemAgain) {
  write_list(list_of(10, 990));
  EXPECT_EQ(shown_lines(run()).size(), 10u);
  CallerList list = saved_list();
  EXPECT_EQ(list.entry(1).call_number(), 1000);
  EXPECT_EQ(list.entry(10).call_number(), 982);
  // Entry 11 ends the list; the rest of the oldest caller is left there.
  EXPECT_TRUE(list.entry(11).is_end_mark());
  EXPECT_EQ(list.entry(11).caller_name().substr(0, 9), "CALLER 10");

  // Lowered to 5 earlier: entries 7..15 wait behind the end_mark at 6.
  list = list_of(15, 990);
  list.entry(6).set_call_number(end_mark);
  write_list(list);
  door().app.config.set_callers_shown(19);
  set_total_calls(1001);
  EXPECT_EQ(shown_lines(run()).size(), 5u);
  set_total_calls(1002);
  std::vector<std::string> lines = shown_lines(run());
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "[1001] ↔ John Q. Public from Springfield, Il at 14400E on Node 3.");
  EXPECT_EQ(lines[6], "[984] ↔ Caller 7 from Town 7 at 2400 on Node 1.");
  EXPECT_EQ(lines[14], "[976] ↔ Caller 15 from Town 15 at 2400 on Node 1.");
}

TEST_F(CallerListTest, TheBulletinHoldsTheListAsShownBeforeTheCallerIsEntered) {
  write_list(list_of(2, 990));
  DoorConfig& c = door().app.config;
  c.set_make_bulletin(true);
  c.set_bulletin_file("GEN\\BLT15");
  std::filesystem::create_directory("GEN");
  door().host.pcb.multi_node = false;

  std::string bytes = run();
  std::string bulletin = read_file("GEN/BLT15");
  const std::string head = cp437(
      " @X7F┌───────────────────────@X78┐@X08\r\n"
      " @X7F│@X71 ∙ Last Few Callers ∙  @X78│@X08\r\n"
      " @X7F└@X78───────────────────────┘@X08\r\n"
      "\r\n");
  EXPECT_EQ(bulletin, head +
                          "@X08[@X0F990@X08]@X03 \x1d @X09Caller 1 from Town 1 at 2400.\r\n"
                          "@X08[@X0F989@X08]@X03 \x1d @X09Caller 2 from Town 2 at 2400.\r\n");
  EXPECT_EQ(shown_lines(bytes).size(), 2u);

  // Without graphics: no heading on the screen, no box in the bulletin.
  door().host.graphics_on = false;
  set_total_calls(1001);
  bytes = run();
  EXPECT_EQ(plain(bytes).find("Last Few Callers"), std::string::npos);
  bulletin = read_file("GEN/BLT15");
  EXPECT_EQ(bulletin.substr(0, 2), "\r\n");
  EXPECT_EQ(count_of(bulletin, "\r\n"), 4u);
  EXPECT_NE(bulletin.find("[@X0F1000@X08]"), std::string::npos);
}

TEST_F(CallerListTest, AnUnwritableBulletinStopsTheDoor) {
  write_list(list_of(2, 990));
  door().app.config.set_make_bulletin(true);
  door().app.config.set_bulletin_file("NODIR\\BLT15");
  open_caller_list(door());
  EXPECT_EQ(exit_code_of([&] { show_and_update_last_callers(door()); }), 99);
  EXPECT_EQ(saved_callers(), (std::vector<std::string>{"990 CALLER 1", "989 CALLER 2"}));
}

int rename_denied(const char*, const char*) {
  errno = EACCES;
  return -1;
}

// A list or bulletin that cannot be replaced stops the door with no DOS
// error report (only the write error in the stop's record), and the list on
// disk stays as it was, with no temporary beside it.
class FailedReplacement : public CallerListTest {
 protected:
  void run_with_rename_denied(bool bulletin) {
    write_list(list_of(2, 990));
    door().app.config.set_make_bulletin(bulletin);
    door().app.config.set_bulletin_file("BLT15");
    open_caller_list(door());
    door().file_calls.rename = rename_denied;
    EXPECT_EQ(exit_code_of([&] { show_and_update_last_callers(door()); }), 99);
    EXPECT_EQ(local_text().find("DOS error"), std::string::npos) << local_text();
    EXPECT_NE(read_file("$door.err").find(" Runtime error: 101 "), std::string::npos);
    EXPECT_EQ(saved_callers(), (std::vector<std::string>{"990 CALLER 1", "989 CALLER 2"}));
    EXPECT_FALSE(std::filesystem::exists("BLT15"));
    // No temporary stays; the lock files do, by design.
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().extension() != ".lock") {
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
      }
  }
};

TEST_F(FailedReplacement, OfTheList) { run_with_rename_denied(false); }
TEST_F(FailedReplacement, OfTheBulletin) { run_with_rename_denied(true); }

TEST_F(CallerListTest, FilesOfOtherSizes) {
  // An empty one (made by a run that stopped before saving) is a fresh list.
  write_file("WALLNOTE.CLL", "");
  EXPECT_EQ(shown_lines(run()).size(), 1u);
  EXPECT_EQ(saved_callers().size(), 2u);

  // A longer one: its first record, written back alone.
  write_file("WALLNOTE.CLL", list_bytes(list_of(3, 990)) + std::string(3720, 'x'));
  set_total_calls(1001);
  EXPECT_EQ(shown_lines(run()).size(), 3u);
  EXPECT_EQ(read_file("WALLNOTE.CLL").size(), CallerList::kSize);

  // A short one is the run-time error stop, and is left as it was.
  write_file("WALLNOTE.CLL", std::string(100, 'x'));
  EXPECT_EQ(exit_code_of([&] { open_caller_list(door()); }), 99);
  EXPECT_EQ(read_file("WALLNOTE.CLL"), std::string(100, 'x'));
}

TEST_F(CallerListTest, NeverBeyondTwentyEntries) {
  // No end_mark at all, and limits the list cannot hold.
  struct Case {
    int16_t callers_shown;
    int end;  // the entry that ends the saved list
  };
  for (Case c : {Case{0, 2}, Case{-5, 2}, Case{19, 20}, Case{20, 20}, Case{5000, 20}}) {
    SCOPED_TRACE(c.callers_shown);
    write_list(list_of(CallerList::kEntries, 990));
    door().app.config.set_callers_shown(c.callers_shown);
    EXPECT_EQ(shown_lines(run()).size(), 20u);
    CallerList list = saved_list();
    EXPECT_EQ(list.entry(1).call_number(), 1000);
    for (int k = 2; k < c.end; ++k) EXPECT_EQ(list.entry(k).call_number(), 990 - (k - 2)) << k;
    EXPECT_TRUE(list.entry(c.end).is_end_mark());
  }
}

TEST_F(CallerListTest, ACallerAnotherNodeEnteredMeanwhileIsKept) {
  door().app.config.set_make_bulletin(true);
  door().app.config.set_bulletin_file("BLT15");
  write_list(list_of(2, 990));
  open_caller_list(door());
  // Another node saves its caller while this one is in the door.
  CallerList other = list_of(2, 990);
  for (int k = 3; k >= 1; --k) other.copy_entry(k, k + 1);
  put_entry(other, 1, {1001, "OTHER NODE"});
  write_list(other);
  show_and_update_last_callers(door());
  EXPECT_EQ(saved_callers(), (std::vector<std::string>{"1000 JOHN Q. PUBLIC", "1001 OTHER NODE",
                                                       "990 CALLER 1", "989 CALLER 2"}));
  // The bulletin is the list as it stood then, not as this call found it.
  const std::string bulletin = read_file("BLT15");
  EXPECT_NE(bulletin.find("[@X0F1001@X08]@X03 \x1d @X09Other Node from "), std::string::npos)
      << bulletin;
  EXPECT_EQ(bulletin.find("[@X0F1000@X08]"), std::string::npos) << bulletin;

  // And a run of this same call saved meanwhile is seen: not entered twice.
  write_list(list_of(2, 990));
  open_caller_list(door());
  CallerList again = list_of(2, 990);
  for (int k = 3; k >= 1; --k) again.copy_entry(k, k + 1);
  put_entry(again, 1, {1000, "JOHN Q. PUBLIC"});
  write_list(again);
  show_and_update_last_callers(door());
  EXPECT_EQ(saved_callers(),
            (std::vector<std::string>{"1000 JOHN Q. PUBLIC", "990 CALLER 1", "989 CALLER 2"}));
}

}  // namespace
}  // namespace wn::test
