// make-sample-bbs DIR [options] (installed as wallnote-sample-board): writes a
// complete, consistent host tree for
// the door - host configuration, user file, conference names, message base,
// node status file, caller log, door file, display files and the door's own
// configuration - for the tests, the benchmarks and the demo.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "common/door_config.h"
#include "common/version.h"
#include "host/conference.h"
#include "host/door_file.h"
#include "host/user_record.h"
#include "platform/clock.h"
#include "tools/mbf_encode.h"

namespace fs = std::filesystem;

namespace {

// say_and_exit finds the tool's name in this text and swaps in the name the program was run by, so
// the first occurrence must stay spelled exactly so. The ranges and defaults are repeated by hand
// from Options and the option tables; change them together.
constexpr std::string_view kUsage =
    "usage: make-sample-bbs DIR [options]\n"
    "Writes a sample host tree under DIR: PCB/ (the system directory with\n"
    "PCBOARD.DAT and PCBOARD.SYS), PCB/MAIN/ (users, caller log, conferences,\n"
    "message base, node status), PCB/GEN/ (logoff screen, bulletin) and DOOR/\n"
    "(the door's directory: WALLNOTE.CNF, WALLNOTE.DAT, display files).\n"
    "\n"
    "  --users N          users in the user file, record 1 the sysop (default 8)\n"
    "  --unvalidated N    of those, users waiting for validation (default 2,\n"
    "                     fewer when there are fewer users)\n"
    "  --conferences N    conferences in the names file, 1..131 (default 3)\n"
    "  --nodes N          records in the node status file, 1..99 (default 1);\n"
    "                     more than one makes a multi-node host\n"
    "  --node-states S    one status letter per node, '_' for a blank\n"
    "                     (default: this node 'D', the others waiting)\n"
    "  --node N           this node's number (default 1)\n"
    "  --caller N         user record named in the door file (default 2);\n"
    "                     0 writes a door file that names no caller\n"
    "  --door-file-size N bytes of PCBOARD.SYS, 0..1144 (default 128)\n"
    "  --no-door-file     write no PCBOARD.SYS\n"
    "  --door-file-only   write PCBOARD.SYS afresh in an existing tree (with the\n"
    "                     same options), as a host does for every call\n"
    "  --graphics C       door file graphics: Y, N or 7 (default Y)\n"
    "  --logon HH:MM      the caller's logon time (default 5 minutes ago)\n"
    "  --minutes N        the caller's time limit in minutes (default 60)\n"
    "  --port P           serial port line: NONE or COM1..COM8 (default COM1)\n"
    "  --event HH:MM      a scheduled event at that time (default none)\n"
    "  --subscription     switch expiry-date checking on\n"
    "  --off-hook         take the modem off-hook after each caller\n"
    "  --calls N          the host's count of calls (default 12345)\n"
    "  --messages N       messages in the main message base (default 678)\n"
    "  --wallnotes N      wallnotes in WALLNOTE.DAT, 0..39 (default 5)\n"
    "  --screens on|off   WALLNOTE.CNF with every screen on or off (default on)\n"
    "  --no-confinfo      leave out the door's CONFINFO and EXTUSER (the door\n"
    "                     then builds them, after waiting ten seconds for\n"
    "                     another node to do it)\n"
    "  --drive X          name host files by DOS paths on drive X: (DIR is what\n"
    "                     DOSDRIVE_X must map); default: plain Linux paths\n"
    "  --dropfile K       a host that leaves only a drop file: no PCB/ tree, but\n"
    "                     NODE<n>/DOOR32.SYS (K = door32) or NODE<n>/DOOR.SYS\n"
    "                     (K = doorsys) for the --caller user, and DOOR/\n"
    "  --comm N           the drop file's line: 0 local, 1 serial, 2 telnet\n"
    "                     socket (DOOR.SYS: 0 gives COM0:, else COM1:; default 2)\n"
    "  --handle N         DOOR32.SYS's serial or socket descriptor (default 3)\n"
    "\n"
    "  --version          the version, and exit\n"
    "\n"
    "On success it prints the settings to run the door with, one a line:\n"
    "SYSTEM_DIR=..., DOOR_DIR=... and, with --drive, DOSDRIVE_X=DIR; with\n"
    "--dropfile, DROP_FILE=... and DOOR_DIR=...\n";

// The defaults describe a run with DIR alone. Where a default depends on other options or on the
// clock, the field holds a mark for "not given" (-1, an empty optional, an empty string) that is
// resolved later.
struct Options {
  fs::path dir;
  int users = 8;
  int unvalidated = -1;  // not given: 2, or as many as the users leave
  int conferences = 3;
  int nodes = 1;
  // Empty lets node_status choose the letters; otherwise check_together demands exactly one
  // character per node.
  std::string node_states;
  int node = 1;
  int caller = 2;
  int door_file_size = 128;
  bool door_file = true;
  bool door_file_only = false;
  char graphics = 'Y';
  // Minutes since midnight, 0..1439. When unset, a full tree takes five minutes before now and a
  // drop-file tree takes the present minute.
  std::optional<int> logon_minute;
  int minutes = 60;
  std::string port = "COM1";
  std::optional<int> event_minute;
  bool subscription = false;
  bool off_hook = false;
  long calls = 12345;
  long messages = 678;
  int wallnotes = 5;
  bool screens = true;
  bool confinfo = true;
  // Zero means no drive was given; Tree::name and the closing DOSDRIVE_ output test it as a yes or
  // no.
  char drive = 0;
  std::string dropfile;  // "", "door32" or "doorsys"
  int comm = 2;
  int handle = 3;
};

// The name it was run by: make-sample-bbs in the build, wallnote-sample-board
// once installed.
std::string program = "make-sample-bbs";

// Thrown for bad arguments and also by write_file; main prints the text and ends with status 2.
struct ArgError {
  std::string text;
};

// The whole text must be digits, with an optional leading minus: "12x", "+5" and " 5" are refused.
// A number too large for a long is reported as not a number, while "-1" parses and then fails on
// the range.
long parse_number(std::string_view opt, std::string_view v, long lo, long hi) {
  long n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The end pointer is compared because from_chars stops without an error at the first character
  // it can't use.
  if (v.empty() || ec != std::errc{} || p != v.data() + v.size())
    throw ArgError{std::string(opt) + " needs a whole number, not '" + std::string(v) + "'"};
  if (n < lo || n > hi)
    throw ArgError{std::string(opt) + " must be " + std::to_string(lo) + ".." + std::to_string(hi) +
                   ", not " + std::to_string(n)};
  return n;
}

// Gives minutes since midnight: "07:45" is 7 * 60 + 45 = 465. Hours need two digits, so "7:45"
// fails the length test, and "24:00" fails the range of the hour.
int parse_hhmm(std::string_view opt, std::string_view v) {
  if (v.size() != 5 || v[2] != ':')
    throw ArgError{std::string(opt) + " needs HH:MM, not '" + std::string(v) + "'"};
  int h = static_cast<int>(parse_number(opt, v.substr(0, 2), 0, 23));
  int m = static_cast<int>(parse_number(opt, v.substr(3, 2), 0, 59));
  return h * 60 + m;
}

// The next argument, as the value of the option being read.
using Value = std::function<std::string_view()>;

// Ends the program from inside parse, so neither a DIR nor consistent options are needed for
// --help or --version.
[[noreturn]] void say_and_exit(std::string_view a) {
  if (a == "--version") {
    std::cout << "sample board maker of " << wn::door_title() << "\n";
  } else {
    std::string usage(kUsage);
    // 15 is the length of "make-sample-bbs". The find must succeed, since replace throws on a
    // position past the end.
    usage.replace(usage.find("make-sample-bbs"), 15, program);
    std::cout << usage;
  }
  std::exit(0);
}

// An option without a value: it sets a switch.
bool take_switch(Options& o, std::string_view a) {
  // The pointer to member lets one loop set whichever field an option belongs to.
  struct Switch {
    std::string_view name;
    bool Options::*field;
    bool value;
  };
  // The two --no- options store false because their fields start out true.
  static constexpr Switch kSwitches[] = {
      {"--door-file-only", &Options::door_file_only, true},
      {"--no-door-file", &Options::door_file, false},
      {"--subscription", &Options::subscription, true},
      {"--off-hook", &Options::off_hook, true},
      {"--no-confinfo", &Options::confinfo, false},
  };
  for (const Switch& s : kSwitches)
    if (a == s.name) {
      o.*s.field = s.value;
      return true;
    }
  return false;
}

// An option that takes a whole number in its range.
bool take_number(Options& o, std::string_view a, const Value& value) {
  // Each field is an int and each upper bound fits in one, so the cast from long below loses
  // nothing.
  struct Number {
    std::string_view name;
    int Options::*field;
    long lo, hi;
  };
  // 32767 is the largest value of the signed 16-bit fields that record numbers and minutes are
  // later cast to. The 99 nodes fit the two-character number in node_status. Limits that depend on
  // another option are left to check_together.
  static constexpr Number kNumbers[] = {
      {"--users", &Options::users, 1, 32767},
      {"--unvalidated", &Options::unvalidated, 0, 32766},
      {"--conferences", &Options::conferences, 1, 131},
      {"--nodes", &Options::nodes, 1, 99},
      {"--node", &Options::node, 1, 99},
      {"--caller", &Options::caller, 0, 32767},
      {"--door-file-size", &Options::door_file_size, 0, 1144},
      {"--minutes", &Options::minutes, 0, 32767},
      {"--wallnotes", &Options::wallnotes, 0, 39},
      {"--comm", &Options::comm, 0, 2},
      {"--handle", &Options::handle, 0, 1000000},
  };
  // Names are compared whole, so --node and --nodes can't be mistaken for each other.
  for (const Number& n : kNumbers)
    if (a == n.name) {
      // value() moves the argument index on, so it may be called only once the name has matched.
      o.*n.field = static_cast<int>(parse_number(a, value(), n.lo, n.hi));
      return true;
    }
  // These two fields are long, not int, and so can't sit in the table of int members.
  if (a != "--calls" && a != "--messages") return false;
  (a == "--calls" ? o.calls : o.messages) = parse_number(a, value(), 0, 2147483647);
  return true;
}

// An option that takes a time or one of a few words.
bool take_word(Options& o, std::string_view a, const Value& value) {
  // Taken unchecked here, because --nodes may still follow on the command line.
  if (a == "--node-states") {
    o.node_states = value();
  } else if (a == "--logon" || a == "--event") {
    (a == "--logon" ? o.logon_minute : o.event_minute) = parse_hhmm(a, value());
  } else if (a == "--graphics") {
    auto v = value();
    if (v != "Y" && v != "N" && v != "7")
      throw ArgError{"--graphics must be Y, N or 7, not '" + std::string(v) + "'"};
    o.graphics = v[0];
  } else if (a == "--port") {
    std::string v(value());
    // The length test comes first, which keeps v[3] in bounds and refuses "COM10".
    bool com = v.size() == 4 && v.starts_with("COM") && v[3] >= '1' && v[3] <= '8';
    if (v != "NONE" && !com) throw ArgError{"--port must be NONE or COM1..COM8, not '" + v + "'"};
    o.port = v;
  } else if (a == "--screens") {
    auto v = value();
    if (v != "on" && v != "off")
      throw ArgError{"--screens must be on or off, not '" + std::string(v) + "'"};
    o.screens = v == "on";
  } else if (a == "--drive") {
    auto v = value();
    // The cast to unsigned char is required: std::isalpha is undefined for negative values, which
    // a plain char can hold.
    if (v.size() != 1 || !std::isalpha(static_cast<unsigned char>(v[0])))
      throw ArgError{"--drive needs one drive letter, not '" + std::string(v) + "'"};
    // Stored in upper case so that the file names and the printed DOSDRIVE_ setting agree
    // whichever case was typed.
    o.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
  } else if (a == "--dropfile") {
    auto v = value();
    if (v != "door32" && v != "doorsys")
      throw ArgError{"--dropfile must be door32 or doorsys, not '" + std::string(v) + "'"};
    o.dropfile = std::string(v);
  } else {
    // False tells parse that no group knows the argument, so it is either DIR or an error.
    return false;
  }
  return true;
}

// What the options say together: records and nodes that are there.
void check_together(Options& o) {
  // Resolves the "not given" mark before the test below reads it: 8 users give 2, a single user
  // gives 0.
  if (o.unvalidated < 0) o.unvalidated = std::min(2, o.users - 1);
  // The unvalidated users are the last records of the file, so with 8 users at most 7 can be, and
  // record 1 keeps its sysop level.
  if (o.unvalidated >= o.users)
    throw ArgError{"--unvalidated must leave record 1 for the sysop (at most " +
                   std::to_string(o.users - 1) + ")"};
  if (o.caller > o.users)
    throw ArgError{"--caller " + std::to_string(o.caller) + " is past the last user record (" +
                   std::to_string(o.users) + ")"};
  // Nodes count from 1. Past this point node_status is sure to write a record for this node.
  if (o.node > o.nodes)
    throw ArgError{"--node " + std::to_string(o.node) + " is past --nodes " +
                   std::to_string(o.nodes)};
  // node_status indexes this string by node number, so a shorter one would be read past its end.
  if (!o.node_states.empty() && static_cast<int>(o.node_states.size()) != o.nodes)
    throw ArgError{"--node-states needs one letter for each of the " + std::to_string(o.nodes) +
                   " nodes"};
}

// Reads the arguments left to right. A repeated option overwrites the earlier value, while a
// second DIR is an error.
Options parse(int argc, char** argv) {
  Options o;
  bool have_dir = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Holds i by reference: fetching a value advances the loop, which then doesn't see it as an
    // argument of its own. The value is taken even if it starts with a dash, so "--minutes -5"
    // reaches the range check.
    const Value value = [&]() -> std::string_view {
      if (i + 1 >= argc) throw ArgError{std::string(a) + " needs a value"};
      return argv[++i];
    };
    // Acts as soon as it is reached; a bad option further left is reported instead.
    if (a == "--help" || a == "-h" || a == "--version") say_and_exit(a);
    // The short circuit stops at the first group that accepts the argument, so a value is fetched
    // once at most.
    if (take_switch(o, a) || take_number(o, a, value) || take_word(o, a, value)) continue;
    // Checked after the three groups, since anything with a dash that they leave over can't be
    // DIR.
    if (a.starts_with("-")) throw ArgError{"unknown option " + std::string(a)};
    if (have_dir) throw ArgError{"only one DIR may be given (also got '" + std::string(a) + "')"};
    o.dir = std::string(a);
    have_dir = true;
  }
  if (!have_dir) throw ArgError{"no DIR given"};
  // Waits for the last argument, so that options may come in any order.
  check_together(o);
  return o;
}

// The tree, and how the host's files name each other.
struct Tree {
  // main makes DIR absolute first, so names built from this root hold from any working directory.
  fs::path root;
  char drive = 0;

  // The real path, for this program's own file access; it ignores the drive. Use name() for text
  // that goes inside a host file.
  fs::path host(std::string_view rel) const { return root / fs::path(std::string(rel)); }
  // A file as the host configuration names it.
  std::string name(std::string_view rel) const {
    // Example for "PCB/MAIN/USERS" with root /tmp/b: /tmp/b/PCB/MAIN/USERS here, X:\PCB\MAIN\USERS
    // with drive X. A trailing slash survives in both forms, as the directory lines of the
    // configuration need.
    if (!drive) return (root / fs::path(std::string(rel))).string();
    std::string s = std::string(1, drive) + ":\\" + std::string(rel);
    for (auto& c : s)
      if (c == '/') c = '\\';
    return s;
  }
};

// Replaces the whole file; its directory must exist already. Binary mode keeps the bytes as given.
// A failed open leaves the stream in a failed state, so the one test after the write catches that
// too.
void write_file(const fs::path& p, std::string_view bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw ArgError{"cannot write " + p.string()};
}

// Text files of a DOS host end their lines in CR LF.
std::string dos_lines(const std::vector<std::string>& lines) {
  // The last line gets its CR LF as well, and an empty list gives an empty text.
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// The last two decimal digits of a number that isn't negative: 7 gives "07", 123 gives "23".
std::string two(int n) {
  char b[3] = {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), 0};
  return b;
}
// The hour wraps at midnight: 465 gives "07:45", and 1451 gives "00:11".
std::string hhmm(int minute) { return two(minute / 60 % 24) + ":" + two(minute % 60); }

// Both pointers refer to string literals, which live as long as the program.
struct Person {
  const char* name;
  const char* city;
};
// clang-format off
constexpr std::array<Person, 16> kPeople{{
    {"ALICE ARCHER", "SPRINGFIELD, IL"},   {"BOB BAKER", "RIVERTON, WY"},
    {"CAROL CHAMBERS", "LAKEWOOD, CO"},     {"DAVID DRAKE", "FAIRVIEW, OR"},
    {"EVE ELLIOTT", "MILLBROOK, NY"},       {"FRANK FOSTER", "GREENVILLE, SC"},
    {"GRACE GREEN", "CEDAR FALLS, IA"},     {"HENRY HOLT", "MADISON, WI"},
    {"IRENE IVES", "SALEM, MA"},            {"JACK JENSEN", "AUSTIN, TX"},
    {"KAREN KLEIN", "BOULDER, CO"},         {"LEO LAMBERT", "DAYTON, OH"},
    {"MONA MERCER", "TULSA, OK"},           {"NED NORTON", "OGDEN, UT"},
    {"OLGA OWENS", "TACOMA, WA"},           {"PAUL PRICE", "MACON, GA"},
}};
// clang-format on

std::string user_name(int record) {
  // Record 1 is the sysop, 2..17 come from the table, and later ones are numbered, as in "CALLER
  // 18".
  if (record == 1) return "JANE SYSOP";
  // The table starts at record 2. For record 0 the subtraction gives -2, which becomes a huge
  // index, fails the size test and ends as "CALLER 0".
  size_t i = static_cast<size_t>(record - 2);
  if (i < kPeople.size()) return kPeople[i].name;
  return "CALLER " + std::to_string(record);
}
// Uses the same mapping as user_name, so a name and its city stay paired.
std::string user_city(int record) {
  if (record == 1) return "SAMPLETOWN, ST";
  size_t i = static_cast<size_t>(record - 2);
  if (i < kPeople.size()) return kPeople[i].city;
  return "ANYTOWN, ST";
}
// With no blank in the text, find returns npos and the whole text is the result.
std::string first_word(const std::string& s) { return s.substr(0, s.find(' ')); }

constexpr uint8_t kSysopSecurity = 110;
constexpr uint8_t kUserSecurity = 20;
// Used both for the unvalidated users and in door_config, so that the user file and the door agree
// on what a new user is.
constexpr uint8_t kNewUserSecurity = 10;

// Depends on nothing but the options and the record number, so a drop file can rebuild the
// caller's record without reading a user file.
wn::UserRecord make_user(const Options& o, int record) {
  wn::UserRecord u;
  // Gives bytes that no setter touches a fixed value, which keeps the output the same from run to
  // run.
  std::fill(u.bytes.begin(), u.bytes.end(), uint8_t{0});
  // The last records are the unvalidated ones: with 8 users and 2 unvalidated, records 7 and 8.
  bool unvalidated = record > o.users - o.unvalidated;
  u.set_user_name(user_name(record));
  u.set_city(user_city(record));
  u.set_password("PW" + std::to_string(record));
  // Record 2 gets "555-0102" and three blanks; door_sys strips the blanks. The numbers repeat
  // after 100 records.
  u.set_data_phone("555-01" + two(record % 100) + "   ");
  u.set_home_phone("555-02" + two(record % 100) + "   ");
  // YYMMDD. Record 2 gives "260303"; the month runs 1..12 and the day 1..28, so the date exists in
  // every month.
  u.set_last_date_on("26" + two(1 + record % 12) + two(1 + record % 28));
  // Record 2 gives 674 minutes, "11:14". From record 23 on the sum passes midnight and hhmm wraps
  // it.
  u.set_last_time_on(hhmm(600 + 37 * record));
  u.set_expert(record % 3 == 0 ? 'Y' : 'N');
  u.set_last_dir_scan("260101");
  u.set_security_level(record == 1   ? kSysopSecurity
                       : unvalidated ? kNewUserSecurity
                                     : kUserSecurity);
  // Validated users get 3..202, so they always stand apart from the single call of an unvalidated
  // one.
  u.set_times_on(static_cast<int16_t>(unvalidated ? 1 : 3 + (record * 7) % 200));
  u.set_page_length(23);
  u.set_uploads(static_cast<int16_t>(record % 5));
  u.set_downloads(static_cast<int16_t>(record * 3 % 40));
  // Cycles through 0, 20480, 40960 and 61440 bytes by record number; the sysop has none.
  u.set_day_bytes(wn::tools::mbf_double(record == 1 ? 0.0 : 20480.0 * (record % 4)));
  u.set_comment1("Sample user " + std::to_string(record));
  u.set_comment2(unvalidated ? "Waiting for validation" : "");
  u.set_minutes_today(static_cast<int16_t>(record % 4 * 10));
  // Six zeros stand for no expiry date; door_sys tests for exactly this text.
  u.set_expiry_date(record == 1 ? "000000" : "991231");
  u.set_expired_security(5);
  u.set_last_conference(0);
  u.set_total_dl_bytes(wn::tools::mbf_double(1048576.0 * record));
  u.set_total_ul_bytes(wn::tools::mbf_double(65536.0 * (record % 5)));
  // Counts from zero, unlike the user records, which count from 1.
  u.set_ext_user_record(static_cast<int16_t>(record - 1));
  u.set_conf_shown(0);
  u.set_file_number(static_cast<uint8_t>(o.node));
  u.set_earned_k(0);
  u.set_last_conference_word(0);
  return u;
}

// Both texts are two characters wide. confinfo tells them apart by the minus in the first
// position, so the blank before the 0 matters.
std::string flag(bool on) { return on ? "-1" : " 0"; }

// PCBOARD.DAT: every line the door reads holds a sensible value, the
// others plausible ones; 150 lines in all.
// The host configuration's lines, l[1] .. l[150], by number.
using ConfigLines = std::vector<std::string>;

// Lines 1 to 51: the version, the sysop, the host's directories and files.
void config_names(ConfigLines& l, const Tree& t) {
  // The index is the line number; l[0] stays unused and host_config drops it.
  l[1] = "Host configuration  14.5 (sample)";
  l[2] = "JANE SYSOP";
  l[3] = "SECRET";
  l[4] = flag(false);
  l[5] = flag(true);
  l[6] = "5";
  l[7] = "110";
  for (int i = 8; i <= 28; ++i) l[i] = std::to_string(10 + i);
  l[10] = t.name("PCB/GEN/");
  l[11] = t.name("PCB/HELP/");
  l[12] = t.name("PCB/MAIN/");
  l[13] = t.name("PCB/DL/");
  l[14] = t.name("PCB/UL/");
  // These names must match the paths that write_host_files writes to, or the configuration points
  // at nothing.
  l[29] = t.name("PCB/MAIN/USERS");
  // The bare name, also on a multi-node host, where write_host_files adds the node number to the
  // file it creates.
  l[30] = t.name("PCB/MAIN/CALLER");
  l[31] = t.name("PCB/MAIN/CNAMES");
  l[32] = t.name("PCB/MAIN/PWRD");
  l[33] = t.name("PCB/MAIN/DLPATH.LST");
  // These are names alone; no such files are created.
  for (int i = 34; i <= 40; ++i) l[i] = t.name("PCB/GEN/FILE" + std::to_string(i));
  l[41] = t.name("PCB/MAIN/NODES.DAT");
  for (int i = 42; i <= 46; ++i) l[i] = t.name("PCB/GEN/SCREEN" + std::to_string(i));
  // make_door_dir writes this screen, since it has the conversion to code page 437.
  l[47] = t.name("PCB/GEN/LOGOFF");
  l[48] = t.name("PCB/GEN/NEWUSER");
  l[49] = t.name("PCB/GEN/CLOSED");
  l[50] = t.name("PCB/GEN/WARNING");
  l[51] = t.name("PCB/GEN/EXPIRED");
}

// Lines 52 to 93: the modem and how a call runs.
void config_call(ConfigLines& l, const Options& o) {
  l[52] = o.port;
  l[53] = "38400";
  l[54] = "AT&F&C1&D2";
  l[55] = "ATH0";
  l[56] = "ATH1M0";
  l[57] = flag(false);
  l[58] = flag(true);
  l[59] = flag(false);
  l[60] = flag(true);
  l[61] = flag(o.off_hook);
  // Even lines on, odd lines off, for a mix of both values.
  for (int i = 62; i <= 70; ++i) l[i] = flag(i % 2 == 0);
  l[71] = flag(false);
  for (int i = 72; i <= 77; ++i) l[i] = flag(i % 3 == 0);
  l[78] = flag(false);
  l[79] = "10";
  l[80] = "20";
  l[81] = flag(o.subscription);
  l[82] = flag(false);
  for (int i = 83; i <= 88; ++i) l[i] = std::to_string(i - 80);
  l[89] = "3";
  l[90] = flag(o.nodes > 1);
  // Must use the same test as the caller log's name in write_host_files, which gains the node
  // number when there is more than one node.
  l[91] = std::to_string(o.node);
  l[92] = flag(true);
  l[93] = "10";
}

// Lines 94 to 150: the board, the sysop's macros, colours and the event.
void config_board(ConfigLines& l, const Options& o) {
  l[94] = "The Sample Board";
  l[95] = flag(false);
  l[96] = ".ZIP";
  // clang-format off
  const std::array<const char*, 10> macros{
      "Hello @FIRST@, the sysop is here.", "One moment please...", "Thanks for calling!",
      "Please keep it clean.", "Your time is nearly up.", "Chat is open.",
      "Good night, @FIRST@.", "File requests go to conference 0.", "Back in a minute.",
      "Welcome to $BOARDNAME$."};
  // clang-format on
  for (int i = 0; i < 10; ++i) l[97 + i] = macros[static_cast<size_t>(i)];
  // One character per conference, blank for not marked: 3 conferences give three blanks. confinfo
  // writes its marks as 0 to match.
  l[107] = std::string(static_cast<size_t>(o.conferences), ' ');
  l[108] = "0";
  l[109] = "0";
  l[110] = "37";
  l[111] = "0";
  l[112] = flag(o.event_minute.has_value());
  l[113] = hhmm(o.event_minute.value_or(120));
  l[114] = "5";
  l[115] = flag(false);
  l[116] = flag(false);
  l[117] = "0";
  l[118] = flag(false);
  l[119] = "1";
  for (int i = 120; i <= 150; ++i) l[i] = (i % 2) ? flag(false) : "0";
}

std::vector<std::string> host_config(const Options& o, const Tree& t) {
  // 151 entries make the index equal to the line number. The three fillers cover separate ranges,
  // so their order doesn't matter.
  ConfigLines l(151);
  config_names(l, t);
  config_call(l, o);
  config_board(l, o);
  return {l.begin() + 1, l.end()};
}

// 33 lines per conference; line 10 is its message base.
std::vector<std::string> conference_names(const Options& o, const Tree& t) {
  // Flattens the conferences into one list. confinfo finds a line by multiplying by 33, so each
  // pass of the loop must add exactly that many.
  std::vector<std::string> out;
  const std::array<const char*, 6> names{"Main Board", "Programs",  "Hardware",
                                         "Chatter",    "Swap Shop", "Sysops"};
  for (int c = 0; c < o.conferences; ++c) {
    std::string dir = "PCB/CONF" + std::to_string(c) + "/";
    std::string name = c < static_cast<int>(names.size()) ? names[static_cast<size_t>(c)]
                                                          : "Conf " + std::to_string(c);
    // Conference 0 uses the main message base; the others have their own directory, as
    // write_host_files and make_tree lay them out.
    std::string base = c == 0 ? "PCB/MAIN/MSGS" : dir + "MSGS";
    out.push_back(name);                              // 1
    out.push_back(flag(c != 5));                      // 2 public
    out.push_back("");                                // 3
    out.push_back(flag(false));                       // 4
    out.push_back(flag(true));                        // 5
    out.push_back(flag(false));                       // 6
    out.push_back("0");                               // 7
    out.push_back(std::to_string(c == 5 ? 100 : 0));  // 8
    out.push_back("0");                               // 9
    out.push_back(t.name(base));                      // 10
    // Fills the remaining 23 lines with paths whose names carry the line number, so a mixed-up
    // line shows at once. The files themselves are not created.
    for (int line = 11; line <= 33; ++line) out.push_back(t.name(dir + "F" + std::to_string(line)));
  }
  return out;
}

// CONFINFO as the door builds it from the names file: 473-byte records of
// length-prefixed texts, words and flags; EXTUSER with its one empty record.
std::string confinfo(const Options& o, const Tree& t) {
  // Starts from the very lines that go into CNAMES, so the two files can't disagree.
  auto lines = conference_names(o, t);
  std::string out;
  for (int c = 0; c < o.conferences; ++c) {
    auto line = [&](int n) { return lines[static_cast<size_t>(c * 33 + n - 1)]; };
    wn::ConferenceRecord r;
    auto& b = r.bytes;
    wn::put_pstring(b, wn::ConferenceRecord::kName, 10, line(1));
    // A flag is on when its text starts with a minus, as flag() writes it.
    b[wn::ConferenceRecord::kFlag2] = line(2)[0] == '-';
    b[wn::ConferenceRecord::kFlag4] = line(4)[0] == '-';
    b[wn::ConferenceRecord::kFlag5] = line(5)[0] == '-';
    b[wn::ConferenceRecord::kFlag6] = line(6)[0] == '-';
    wn::put_i16(b, wn::ConferenceRecord::kNumber7, static_cast<int16_t>(std::stoi(line(7))));
    wn::put_i16(b, wn::ConferenceRecord::kNumber8, static_cast<int16_t>(std::stoi(line(8))));
    wn::put_i16(b, wn::ConferenceRecord::kNumber9, static_cast<int16_t>(std::stoi(line(9))));
    // clang-format off
    const std::array<std::pair<int, size_t>, 13> texts{{{10, 20}, {15, 52}, {16, 84}, {18, 116}, {19, 148},
                                                        {13, 180}, {21, 212}, {22, 244}, {24, 276}, {25, 308},
                                                        {30, 342}, {31, 374}, {33, 408}}};
    // clang-format on
    for (auto [n, off] : texts) wn::put_pstring(b, off, 31, line(n));
    b[wn::ConferenceRecord::kMarked] = 0;  // the sample's marks are blanks
    wn::put_pstring(b, wn::ConferenceRecord::kStamp, 15, wn::ConferenceRecord::kStampText);
    // Records follow each other without separators, so a record's place is its conference number
    // times the record size.
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

std::string ext_user() {
  constexpr int kConferences = 90;
  // 90 * 5 + 119 = 569 bytes, zero except for the first, which holds the 90.
  std::string rec(kConferences * 5 + 119, '\0');
  rec[0] = static_cast<char>(kConferences);
  return rec;
}

// Builds just the 128-byte header: four 4-byte numbers, then blanks. No messages follow it in the
// file, whatever the counts say.
std::string message_header(const Options& o) {
  std::string h(128, '\0');
  auto put4 = [&](size_t off, const std::array<uint8_t, 4>& m) {
    for (size_t i = 0; i < 4; ++i) h[off + i] = static_cast<char>(m[i]);
  };
  put4(0, wn::tools::mbf_single(static_cast<double>(o.messages)));  // high message number
  // Numbers run from 1 without gaps, so the highest number and the count are equal. An empty base
  // has 0 for all three.
  put4(4, wn::tools::mbf_single(o.messages ? 1.0 : 0.0));           // low message number
  put4(8, wn::tools::mbf_single(static_cast<double>(o.messages)));
  put4(12, wn::tools::mbf_single(static_cast<double>(o.calls)));
  for (size_t i = 16; i < 128; ++i) h[i] = ' ';
  return h;
}

// 53-byte node records: status, a spare byte, the node number, name, city.
std::string node_status(const Options& o, int caller_record) {
  std::string out;
  for (int n = 1; n <= o.nodes; ++n) {
    // The default state: this node is 'D' and the others are blank, which also leaves them without
    // a name below.
    char status = n == o.node ? 'D' : ' ';
    if (!o.node_states.empty()) {
      status = o.node_states[static_cast<size_t>(n - 1)];
      // '_' stands for a blank on the command line, where a real one would need quoting.
      if (status == '_') status = ' ';
    }
    std::string rec(53, ' ');
    rec[0] = status;
    std::string num = std::to_string(n);
    // Pads a single digit to "7 ", so that the replacement keeps the record's length.
    num.resize(2, ' ');
    rec.replace(2, 2, num);
    // This node shows the door file's caller, even if its state letter is blank. Other nodes with
    // a blank state show nobody; the rest take record 1 + n % users, so node 3 of a host with 8
    // users shows record 4. The result always lies within the user file.
    int who =
        n == o.node && caller_record > 0 ? caller_record : (status == ' ' ? 0 : 1 + (n % o.users));
    if (who > 0) {
      std::string name = user_name(who), city = user_city(who);
      // The name takes 25 bytes at 4 and the city 24 at 29, ending at 53. Replacing as many bytes
      // as are inserted keeps the record length and the blank padding.
      rec.replace(4, std::min<size_t>(25, name.size()), name.substr(0, 25));
      rec.replace(29, std::min<size_t>(24, city.size()), city.substr(0, 24));
    }
    out += rec;
  }
  return out;
}

std::string door_file(const Options& o, int logon_minute) {
  wn::DoorFile f;
  // The first part is padded with blanks and the extension with zeros, so fields not set below
  // read as empty.
  std::fill(f.primary.begin(), f.primary.end(), uint8_t{' '});
  std::fill(f.extension.begin(), f.extension.end(), uint8_t{0});
  f.set_display(true);
  f.set_printer(false);
  f.set_page_bell(false);
  f.set_caller_alarm(true);
  f.set_sysop_next(' ');
  f.set_error_corrected(true);
  f.set_graphics(o.graphics);
  f.set_dte_speed("38400");
  f.set_connect_speed("14400");
  if (o.caller > 0) {
    std::string name = user_name(o.caller);
    f.set_user_record_number(static_cast<int16_t>(o.caller));
    f.set_first_name(first_word(name));
    f.set_full_name(name);
  } else {
    f.set_full_name("");  // no caller: blank name and record number
  }
  // The logon time is stored twice, as minutes and as text; both must come from the same value.
  f.set_logon_minute(static_cast<int16_t>(logon_minute));
  f.set_prior_minutes(0);
  f.set_logon_time(hhmm(logon_minute));
  f.set_minutes_allowed(static_cast<int16_t>(o.minutes));
  f.set_k_allowed(1024);
  f.set_conference(0);
  f.set_conference_minutes(0);
  f.set_credit_minutes(0);
  f.set_language("");
  // Equal to the time allowed, as no earlier minutes are counted for this caller.
  f.set_minutes_left(static_cast<int16_t>(o.minutes));
  f.set_node(static_cast<uint8_t>(o.node));
  f.set_conference_number(0);
  std::string all(reinterpret_cast<const char*>(f.primary.data()), f.primary.size());
  all.append(reinterpret_cast<const char*>(f.extension.data()), f.extension.size());
  // Cutting the full image gives shorter door files: 128 bytes by default, none at all for size 0.
  return all.substr(0, static_cast<size_t>(o.door_file_size));
}

std::string door_config(const Options& o, const Tree& t) {
  wn::DoorConfig c;
  c.set_min_security(0);
  c.set_bbs_name("The Sample Board");
  c.set_header_type(1);
  c.set_force_graphics(false);
  c.set_wall_size(16);
  c.set_callers_shown(10);
  // The single --screens option drives each setting that takes o.screens; the others keep fixed
  // values.
  c.set_show_stats(o.screens);
  c.set_show_local_callers(o.screens);
  c.set_show_callers(o.screens);
  c.set_make_bulletin(o.screens);
  // A drop-file tree has no PCB directory, so the bulletin goes into the door's own.
  c.set_bulletin_file(t.name(o.dropfile.empty() ? "PCB/GEN/BLT15" : "DOOR/BLT15"));
  c.set_entry_minutes(5);
  c.set_show_new_users(o.screens);
  c.set_new_user_list_security(100);
  c.set_new_user_security(kNewUserSecurity);
  c.set_ask_unvalidated(o.screens);
  c.set_show_wall(o.screens);
  c.set_sysop_away_text("The SysOp is away from the board right now.");
  c.set_sysop_home_text("The SysOp is at home - page away!");
  c.set_pause_after_lists(o.screens);
  c.set_stats_design(1);
  auto b = c.bytes();
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Mixes @X codes, |nn codes and plain text, so even the default five notes cover two styles of
// colour.
std::vector<std::string> wallnotes(int n) {
  const std::array<const char*, 8> notes{
      "@X0EWelcome to the wall, everyone!",
      "|09Anybody up for a game of chess tonight?",
      "@X0AJust got my new 14.4 modem - blazing fast!",
      "@X0CThe sysop fixed the file areas. Thanks!",
      "|13Looking for a used hard drive, 40 megs or so.",
      "@X0BHappy birthday to @X0Falice@X0B!",
      "Plain note without colour.",
      "@X0DSee you all at the meeting on Saturday.",
  };
  std::vector<std::string> out;
  // Past eight notes the list starts over: the ninth is the first again.
  for (int i = 0; i < n; ++i) out.push_back(notes[static_cast<size_t>(i) % notes.size()]);
  return out;
}

// Declared here because make_tree calls it ahead of its definition.
void make_door_dir(const Options& o, const Tree& t);

// DOOR32.SYS: comm type, handle, speed, host, record, name, alias,
// security, minutes left, emulation, node.
std::string door32_sys(const Options& o) {
  // Rebuilds the caller's record for the security level, which thus follows --unvalidated as it
  // would in a user file.
  auto u = make_user(o, o.caller);
  std::string name = user_name(o.caller);
  // The order of the values is the format. A local call has neither descriptor nor speed, so both
  // become 0 whatever --handle says. Emulation is 1 for graphics 'Y' alone; '7' and 'N' give 0.
  return dos_lines({std::to_string(o.comm), std::to_string(o.comm == 0 ? 0 : o.handle),
                    o.comm == 0 ? "0" : "38400", "Sample Host 1.0", std::to_string(o.caller), name,
                    first_word(name), std::to_string(u.security_level()), std::to_string(o.minutes),
                    o.graphics == 'Y' ? "1" : "0", std::to_string(o.node)});
}

// MM/DD/YY from the record's YYMMDD.
std::string mmddyy(const std::string& yymmdd) {
  // "260303" gives "03/03/26". The text must have at least four characters, or substr throws.
  return yymmdd.substr(2, 2) + "/" + yymmdd.substr(4, 2) + "/" + yymmdd.substr(0, 2);
}

// The 52 lines of DOOR.SYS for the caller.
std::string door_sys(const Options& o, int logon) {
  // The values below are found by position, so an empty one must stay in the list to keep the
  // later lines in place.
  auto u = make_user(o, o.caller);
  // Record fields come back padded with blanks, which a text line should not carry.
  auto text = [](const std::string& s) {
    std::string t = s;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  std::string graphics = o.graphics == 'Y' ? "GR" : o.graphics == '7' ? "7E" : "NG";
  // "991231" becomes "12/31/99"; the sysop's zeros are written as a date of zeros.
  std::string expiry = u.expiry_date() == "000000" ? "00/00/00" : mmddyy(u.expiry_date());
  // clang-format off
  return dos_lines({
      o.comm == 0 ? "COM0:" : "COM1:", o.comm == 0 ? "0" : "38400", "8", std::to_string(o.node), "38400",
      "Y", "N", "Y", "Y", user_name(o.caller), user_city(o.caller), text(u.home_phone()),
      text(u.data_phone()), "", std::to_string(u.security_level()), std::to_string(u.times_on()),
      mmddyy(u.last_date_on()), std::to_string(o.minutes * 60), std::to_string(o.minutes), graphics,
      "23", u.expert() == 'Y' ? "Y" : "N", "1", "0", expiry, std::to_string(o.caller), "Z",
      std::to_string(u.uploads()), std::to_string(u.downloads()), "0", "999999", "01/01/70", "", "",
      "Jane Sysop", first_word(user_name(o.caller)), o.event_minute ? hhmm(*o.event_minute) : "none",
      "Y", "N", "Y", "7", "0", "01/01/26", hhmm(logon), text(u.last_time_on()), "999", "0", "0",
      std::to_string(o.caller), "", "0", "0"});
  // clang-format on
}

// A host that keeps no tree of its own for the door: a node directory with
// the drop file, and the door's directory.
void make_drop_tree(const Options& o, const Tree& t) {
  std::string node_dir = "NODE" + std::to_string(o.node);
  // Creates missing parents, DIR included, and accepts directories that are there already.
  fs::create_directories(t.host(node_dir));
  fs::create_directories(t.host("DOOR"));
  wn::platform::Clock clock;
  auto now = clock.now();
  // Read by door_sys alone; DOOR32.SYS carries no logon time.
  int logon = o.logon_minute.value_or(now.hour * 60 + now.minute);
  std::string drop = node_dir + (o.dropfile == "door32" ? "/DOOR32.SYS" : "/DOOR.SYS");
  write_file(t.host(drop), o.dropfile == "door32" ? door32_sys(o) : door_sys(o, logon));
  // The real path, since --drive affects just the names written inside files.
  std::cout << "DROP_FILE=" << t.host(drop).string() << "\n";
}

// The host's files of a whole tree: its configuration, users, caller log,
// conferences, message bases, nodes, download paths and door file.
void write_host_files(const Options& o, const Tree& t, int logon) {
  write_file(t.host("PCB/PCBOARD.DAT"), dos_lines(host_config(o, t)));

  // Records are joined without separators, so record r starts at (r - 1) times the record size.
  std::string users;
  for (int r = 1; r <= o.users; ++r) {
    auto u = make_user(o, r);
    users.append(reinterpret_cast<const char*>(u.bytes.data()), u.bytes.size());
  }
  write_file(t.host("PCB/MAIN/USERS"), users);

  // The caller log exists (the door never creates it), empty.
  std::string log = "PCB/MAIN/CALLER";
  // Node 3 of several nodes logs to CALLER3, a single-node host to CALLER.
  if (o.nodes > 1) log += std::to_string(o.node);
  write_file(t.host(log), "");

  write_file(t.host("PCB/MAIN/CNAMES"), dos_lines(conference_names(o, t)));
  write_file(t.host("PCB/MAIN/MSGS"), message_header(o));
  // Starts at 1 because conference 0's message base is the MSGS file just written.
  for (int c = 1; c < o.conferences; ++c) {
    // A copy, so that the message count can differ by conference: conference 2 claims 2 messages.
    // The count of calls stays the host's.
    Options none = o;
    none.calls = o.calls;
    none.messages = c;
    write_file(t.host("PCB/CONF" + std::to_string(c) + "/MSGS"), message_header(none));
  }
  write_file(t.host("PCB/MAIN/NODES.DAT"), node_status(o, o.caller));
  write_file(t.host("PCB/MAIN/DLPATH.LST"),
             dos_lines({"; directory, file mask, security, password", t.name("PCB/GEN") + ",*.*,0,",
                        t.name("PCB/DL") + ",*.ZIP,20,", ",SECRET*.*,100,SESAME"}));

  // Without a door file, one left by an earlier run in the same DIR is removed; fs::remove doesn't
  // mind if there is none.
  if (o.door_file)
    write_file(t.host("PCB/PCBOARD.SYS"), door_file(o, logon));
  else
    fs::remove(t.host("PCB/PCBOARD.SYS"));
}

void make_tree(const Options& o) {
  Tree t{o.dir, o.drive};
  // Drop-file trees leave here, before the length limits and the host directories, which don't
  // concern them.
  if (!o.dropfile.empty()) {
    make_drop_tree(o, t);
    make_door_dir(o, t);
    return;
  }
  // The door keeps the main message base's name in 31 characters and joins
  // the system directory's names in 50.
  if (t.name("PCB/MAIN/MSGS").size() > 31 || t.name("PCB/PCBOARD.SYS").size() > 50)
    throw ArgError{"DIR is too long for plain Linux paths (" + t.name("PCB/MAIN/MSGS") +
                   " must fit in 31 characters): use --drive X, or a shorter DIR"};
  // write_file doesn't create directories, so they must all be there before the first file is
  // written.
  for (const char* d : {"PCB", "PCB/MAIN", "PCB/GEN", "PCB/HELP", "PCB/DL", "PCB/UL", "DOOR"})
    fs::create_directories(t.host(d));
  for (int c = 1; c < o.conferences; ++c)
    fs::create_directories(t.host("PCB/CONF" + std::to_string(c)));

  wn::platform::Clock clock;
  auto now = clock.now();
  int now_minute = now.hour * 60 + now.minute;
  // Adding a day before subtracting keeps the value from going negative: at 00:02 it is 2 + 1440 -
  // 5 = 1437, or 23:57.
  int logon = o.logon_minute.value_or((now_minute + 1440 - 5) % 1440);

  // Rewrites the door file and leaves the tree's other files as they are. --no-door-file has no
  // effect here, and DOOR_DIR is not printed.
  if (o.door_file_only) {
    if (!fs::is_directory(t.host("PCB")))
      throw ArgError{"--door-file-only needs an existing tree in DIR"};
    write_file(t.host("PCB/PCBOARD.SYS"), door_file(o, logon));
    std::cout << "SYSTEM_DIR=" << t.name("PCB") << "\n";
    return;
  }

  write_host_files(o, t, logon);
  std::cout << "SYSTEM_DIR=" << t.name("PCB") << "\n";
  make_door_dir(o, t);
}

// The door's own directory: configuration, wall, display files.
void make_door_dir(const Options& o, const Tree& t) {
  fs::create_directories(t.host("DOOR"));
  // Display files, written as they look and stored in code page 437.
  auto screen = [&](const fs::path& p, const std::vector<std::string>& lines) {
    std::vector<std::string> cp;
    for (const auto& l : lines) cp.push_back(wn::cp437(l));
    write_file(p, dos_lines(cp));
  };
  // PCB/GEN exists only in a full tree, so a drop-file run must skip both files.
  if (o.dropfile.empty())
    screen(t.host("PCB/GEN/LOGOFF"), {"@X0F╔══════════════════════════════════════╗",
                                      "@X0F║@X0E  Thanks for calling @BOARDNAME@!  @X0F║",
                                      "@X0F╚══════════════════════════════════════╝",
                                      "@X07Goodbye @FIRST@, call again soon."});
  if (o.dropfile.empty())
    screen(t.host("PCB/GEN/BLT15"), {"@X0FLast callers (written by the door)"});
  screen(t.host("DOOR/PRODUMP"), {"", "@X0CThe SysOp has asked you to leave.  Goodbye!"});
  screen(t.host("DOOR/PROCHAT"), {"", "@X0EThe SysOp is breaking in for a chat...", ""});
  screen(t.host("DOOR/PROREQ"), {"", "@X0BNode @X0F$NODE$@X0B would like to chat with you.", ""});
  // The general help ends at "~"; each answer's own text follows a line with a colon and the
  // answer, and ends at "~~".
  screen(t.host("DOOR/PROMORE"),
         {"@X0FMore prompt help", "  Y  - yes, show more", "  N  - no more", "  NS - non-stop", "~",
          ":Y", "Y shows the next screen.", "~~", ":N", "N stops the listing.", "~~", ":NS",
          "NS shows the rest without stopping.", "~~"});
  write_file(
      t.host("DOOR/PROXMORE"),
      dos_lines({"; level word translation", "0 HELP DISP-" + t.name("PCB/GEN/BLT15"), "0 BYE G"}));
  write_file(t.host("DOOR/WALLNOTE.CNF"), door_config(o, t));
  // Conference files are the host tree's; a drop-file host has none.
  if (o.confinfo && o.dropfile.empty()) {
    write_file(t.host("DOOR/CONFINFO"), confinfo(o, t));
    write_file(t.host("DOOR/EXTUSER"), ext_user());
  } else {
    // Clears copies left by an earlier run in the same DIR, which would otherwise keep the door
    // from having to build its own.
    fs::remove(t.host("DOOR/CONFINFO"));
    fs::remove(t.host("DOOR/EXTUSER"));
  }
  // With no notes the file is removed rather than written empty.
  auto notes = wallnotes(o.wallnotes);
  if (notes.empty())
    fs::remove(t.host("DOOR/WALLNOTE.DAT"));
  else
    write_file(t.host("DOOR/WALLNOTE.DAT"), dos_lines(notes));

  // Always the real path, whereas SYSTEM_DIR is printed as a DOS path when a drive is given.
  std::cout << "DOOR_DIR=" << t.host("DOOR").string() << "\n";
  // Maps the drive to the tree's root, so that X:\PCB leads to the PCB directory inside DIR.
  if (o.drive) std::cout << "DOSDRIVE_" << o.drive << "=" << t.root.string() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Set before parsing, since both the usage text and the error messages show it.
  if (argc > 0) program = fs::path(argv[0]).filename().string();
  try {
    Options o = parse(argc, argv);
    std::error_code ec;
    // The configuration files store full paths, which a relative DIR would tie to the present
    // working directory.
    o.dir = fs::absolute(o.dir, ec);
    if (ec) throw ArgError{"cannot use DIR: " + ec.message()};
    // A DIR that doesn't exist yet is fine; it is created along with its subdirectories.
    if (fs::exists(o.dir) && !fs::is_directory(o.dir))
      throw ArgError{o.dir.string() + " is not a directory"};
    make_tree(o);
    return 0;
  } catch (const ArgError& e) {
    std::cerr << program << ": " << e.text << "\n"
              << "try '" << program << " --help'\n";
    // Status 2 goes with an ArgError, 1 with an error from the file system library, so scripts can
    // tell them apart.
    return 2;
  } catch (const fs::filesystem_error& e) {
    std::cerr << program << ": " << e.what() << "\n";
    return 1;
  }
}
