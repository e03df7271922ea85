// A caller's name and city are the caller's own words: whatever they hold
// (macros, colour codes, control characters), every screen shows them as
// text and the log gets them as text. The door's own texts around them
// work as ever.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/door_config.h"
#include "host/door_file.h"
#include "host/user_record.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/text_count.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

bool holds_control_byte(const std::string& log) {
  for (size_t i = 0; i < log.size(); ++i) {
    const auto c = static_cast<unsigned char>(log[i]);
    const bool line_end = (c == '\r' && i + 1 < log.size() && log[i + 1] == '\n') ||
                          (c == '\n' && i > 0 && log[i - 1] == '\r');
    if ((c < 32 || c == 127) && !line_end) return true;
  }
  return false;
}

// The stat screen, the callers' list and the wall, each after its pause.
void every_screen_on(const SampleBbs& bbs) {
  DoorConfig c;
  std::string bytes = bbs.read("DOOR/WALLNOTE.CNF");
  std::copy_n(bytes.begin(), std::min(bytes.size(), DoorConfig::kSize), c.bytes().begin());
  c.set_min_security(0);
  c.set_ask_unvalidated(false);
  c.set_show_stats(true);
  c.set_stats_design(1);
  c.set_show_callers(true);
  c.set_callers_shown(10);
  c.set_show_wall(true);
  c.set_pause_after_lists(true);
  bbs.write("DOOR/WALLNOTE.CNF", std::string(c.bytes().begin(), c.bytes().end()));
}

// Replaces line n (from 1) of a text file of CR LF lines.
std::string with_line(const std::string& text, int n, const std::string& line) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  lines[static_cast<size_t>(n - 1)] = line;
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The greeting's words follow the hour: the calls are made in the evening.
constexpr const char* kEvening = "@2026-12-16 18:00:00";
constexpr const char* kLogon = "17:50";

struct Call {
  std::string seen;  // everything the caller received
  std::string log;
  std::optional<int> exit_code;
};

// Runs the door through its screens (Enter at the stat screen's two
// pauses, No to the wall's question) to the pause after the callers' list,
// where the caller hangs up: the logoff lines name the caller as well.
Call run(const SampleBbs& bbs, DoorProcess::Options o, const std::string& log_rel) {
  VirtualCaller caller;
  DoorProcess door(caller, std::move(o));
  Call call;
  caller.read_until("advance past stats");
  caller.send("\r");
  caller.read_until("Enter");
  caller.send("\r");
  caller.read_until("add a Wallnote? ");
  caller.read_until(": ");
  caller.send("N\r");
  caller.read_until("Last Few Callers");
  caller.read_until("Enter");
  caller.hang_up();
  call.exit_code = door.wait_exit(30s);
  call.seen = caller.transcript();
  call.log = bbs.read(log_rel);
  return call;
}

DoorProcess::Options door_options(const SampleBbs& bbs, std::vector<std::string> args) {
  DoorProcess::Options o;
  o.args = std::move(args);
  o.env = bbs.env();
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  o.env.emplace_back("ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0");
  o.cwd = bbs.door_dir();
  o.faketime = kEvening;
  return o;
}

// What a screen must never show of such a name: a pause, a clear by form
// feed (the door's own clears are ESC [2J ESC [H), a beep.
void expect_no_action(const std::string& seen) {
  EXPECT_EQ(seen.find("Press (Enter)"), std::string::npos);
  EXPECT_EQ(seen.find('\f'), std::string::npos);
  EXPECT_EQ(seen.find('\a'), std::string::npos) << seen;
  EXPECT_EQ(count_of(seen, "\x1b[2J"), count_of(seen, "\x1b[2J\x1b[H"));
}

TEST(CallerText, ADropFilesNameAndCityAreShownAndLoggedAsText) {
  SampleBbs bbs({"--dropfile", "doorsys", "--comm", "1", "--handle", "3", "--screens", "off",
                 "--logon", kLogon});
  every_screen_on(bbs);
  const std::string drop_rel = bbs.drop_file().substr(bbs.root().size() + 1);
  const std::string name = "EVIL @X1F@CLS@ @WAIT@ $DISP-x";
  const std::string city = "@MORE@\t@BEEP@ $3$\x7f@X4E";
  std::string drop = with_line(bbs.read(drop_rel), 10, name);
  bbs.write(drop_rel, with_line(drop, 11, city));

  DoorProcess::Options o = door_options(bbs, {"WALLNOTE.CNF", bbs.drop_file()});
  Call call = run(bbs, o, "DOOR/WALLNOTE.LOG");
  EXPECT_EQ(call.exit_code, 0);
  // The stat screen's @USER@ and @CITY@, the list's name and city.
  EXPECT_NE(call.seen.find(name), std::string::npos) << call.seen;
  EXPECT_NE(call.seen.find("@MORE@?@BEEP@ $3$?@X4E"), std::string::npos) << call.seen;
  EXPECT_NE(call.seen.find("Good evening, Evil @x1f@cls@ @wait@ $di."), std::string::npos)
      << call.seen;  // the greeting's 25 characters
  expect_no_action(call.seen);

  EXPECT_FALSE(holds_control_byte(call.log)) << call.log;
  EXPECT_NE(call.log.find(" " + name + " Off Abnorma"), std::string::npos) << call.log;
}

TEST(CallerText, AUserRecordsNameAndCityAreShownAndLoggedAsText) {
  SampleBbs bbs({"--drive", "C", "--screens", "off", "--logon", kLogon});
  every_screen_on(bbs);
  const std::string name = "EVIL @X1F\x1b[2J\a @WAIT@";  // the 25 characters of the field
  const std::string city = "@CLS@\x0c$DISP-x @BEEP@";
  UserRecord u = bbs.user(2);
  u.set_user_name(name);
  u.set_city(city);
  bbs.set_user(2, u);
  DoorFile f = bbs.door_file();
  f.set_full_name(name);
  f.set_first_name("EVIL");
  const size_t door_file_size = bbs.door_file_size();
  bbs.set_door_file(f, door_file_size);

  Call call = run(bbs, door_options(bbs, {"WALLNOTE.CNF", bbs.system_dir()}), "PCB/MAIN/CALLER");
  EXPECT_EQ(call.exit_code, 0);
  EXPECT_NE(call.seen.find("EVIL @X1F?[2J? @WAIT@"), std::string::npos) << call.seen;
  EXPECT_NE(call.seen.find("@CLS@?$DISP-x @BEEP@"), std::string::npos) << call.seen;
  EXPECT_NE(call.seen.find("Good evening, Evil @x1f?[2j? @wait@."), std::string::npos) << call.seen;
  expect_no_action(call.seen);

  EXPECT_FALSE(holds_control_byte(call.log)) << call.log;
  EXPECT_NE(call.log.find(" EVIL @X1F?[2J? @WAIT@ Off Abnormally"), std::string::npos) << call.log;
  // The record went back with the name as it was.
  EXPECT_EQ(bbs.user(2).user_name().substr(0, name.size()), name);

  // The next call's list of callers shows this one (the same caller back,
  // the door file as the host writes it again).
  bbs.set_door_file(f, door_file_size);
  call = run(bbs, door_options(bbs, {"WALLNOTE.CNF", bbs.system_dir()}), "PCB/MAIN/CALLER");
  EXPECT_EQ(call.exit_code, 0);
  EXPECT_NE(call.seen.find("Evil @x1f?[2j? @wait@ from @cls@?$disp-x @beep@ at "),
            std::string::npos)
      << call.seen;
  expect_no_action(call.seen);
}

}  // namespace
}  // namespace wn::test
