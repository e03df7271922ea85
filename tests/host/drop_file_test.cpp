// The drop-file parser: both layouts line by line, and a clear line number
// for every file it cannot use.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/drop_file.h"

namespace wn {
namespace {

// Builds drop files in memory as lists of lines, breaks them one line at a time, and checks what
// parse_drop_file makes of them. kDoor32 and door_sys() are the sound samples for the two layouts,
// and lines() joins either into the bytes a host would write. The result is a DropParse: its facts
// when ok() holds, otherwise the number and text of the first bad line. Samples are indexed from 0
// but errors count from 1, so a change at index i is reported at line i + 1. The last test runs
// the same parser over files stored as fixtures.
std::string lines(const std::vector<std::string>& ls, const char* end = "\r\n") {
  std::string s;
  for (const auto& l : ls) s += l + end;
  return s;
}

// Eleven lines, the whole door32 layout. Each test that alters it works on a copy, since one
// changed line must be the only difference from a file that parses.
const std::vector<std::string> kDoor32 = {
    "2", "7", "38400", "Some Host 1.0", "12", "Ann Other", "annie", "55", "43", "1", "3"};

std::vector<std::string> door_sys() {
  std::vector<std::string> l(52, "");
  l[0] = "COM1:";
  l[1] = "19200";
  l[2] = "8";
  l[3] = "4";
  l[4] = "38400";
  l[5] = "Y";
  l[6] = "N";
  l[7] = "Y";
  l[8] = "N";
  l[9] = "Rick Greer";
  l[10] = "Lewisville, Tx.";
  l[11] = "214 221-7814";
  l[12] = "214 555-0000";
  l[13] = "SECRET";
  l[14] = "110";
  l[15] = "1456";
  l[16] = "03/14/88";
  l[17] = "7560";
  l[18] = "126";
  l[19] = "GR";
  l[20] = "23";
  l[21] = "Y";
  l[24] = "01-01-2099";
  l[25] = "1";
  l[27] = "5";
  l[28] = "17";
  l[29] = "300";
  l[30] = "999999";
  l[34] = "The Sysop";
  l[35] = "Stud";
  l[36] = "00:05";
  l[37] = "Y";
  l[44] = "21:30";
  l[47] = "64";
  l[48] = "2048";
  return l;
}

// Only the last part of the path counts, after either kind of slash, and it must match whole: a
// directory called door.sys and a file called mydoor.sys both give none.
TEST(DropFile, KindComesFromTheFileNameInAnyCase) {
  EXPECT_EQ(drop_kind_of("/sbbs/node1/door32.sys"), DropKind::door32);
  EXPECT_EQ(drop_kind_of("C:\\NODE2\\DOOR.SYS"), DropKind::door_sys);
  EXPECT_EQ(drop_kind_of("Door.Sys"), DropKind::door_sys);
  EXPECT_EQ(drop_kind_of("C:\\PCB"), DropKind::none);
  EXPECT_EQ(drop_kind_of("/bbs/door.sys/extra"), DropKind::none);
  EXPECT_EQ(drop_kind_of("mydoor.sys"), DropKind::none);
}

TEST(DropFile, Door32GivesTheCallerAndTheLine) {
  for (const char* end : {"\r\n", "\n"}) {
    // The added twelfth line must be ignored. It ends in CR LF even when the others end in LF, so
    // the second pass also mixes the two line ends.
    DropParse p = parse_drop_file(DropKind::door32, lines(kDoor32, end) + "extra line\r\n");
    ASSERT_TRUE(p.ok()) << p.error_line << " " << p.error;
    const DropFacts& f = p.facts;
    EXPECT_EQ(f.comm, CommType::telnet);
    EXPECT_EQ(f.handle, 7);
    EXPECT_EQ(f.baud, "38400");
    EXPECT_EQ(f.real_name, "Ann Other");
    EXPECT_EQ(f.alias, "annie");
    EXPECT_EQ(f.security, 55);
    EXPECT_EQ(f.minutes_left, 43);
    EXPECT_EQ(f.graphics, 'Y');
    EXPECT_EQ(f.node, 3);
    EXPECT_EQ(f.times_on, -1);  // not in this layout
  }
  // The last line without a line end still counts.
  std::string no_end = lines(kDoor32);
  no_end.resize(no_end.size() - 2);
  EXPECT_TRUE(parse_drop_file(DropKind::door32, no_end).ok());
}

TEST(DropFile, DoorSysGivesNearlyEverything) {
  DropParse p = parse_drop_file(DropKind::door_sys, lines(door_sys()));
  ASSERT_TRUE(p.ok()) << p.error_line << " " << p.error;
  const DropFacts& f = p.facts;
  EXPECT_EQ(f.comm, CommType::serial);
  EXPECT_EQ(f.com_port, 1);
  EXPECT_EQ(f.baud, "19200");
  EXPECT_EQ(f.node, 4);
  EXPECT_TRUE(f.page_bell);
  EXPECT_FALSE(f.caller_alarm);
  EXPECT_EQ(f.real_name, "Rick Greer");
  EXPECT_EQ(f.city, "Lewisville, Tx.");
  EXPECT_EQ(f.data_phone, "214 555-0000");
  EXPECT_EQ(f.security, 110);
  EXPECT_EQ(f.times_on, 1456);
  // Dates come out as YYMMDD: 03/14/88 becomes 880314. The expiry date below shows that dashes and
  // a four-digit year are taken too, with only the last two digits of the year kept, so 01-01-2099
  // becomes 990101.
  EXPECT_EQ(f.last_date_on, "880314");
  EXPECT_EQ(f.minutes_left, 126);
  EXPECT_EQ(f.graphics, 'Y');
  EXPECT_TRUE(f.expert);
  EXPECT_EQ(f.expiry_date, "990101");
  EXPECT_EQ(f.uploads, 5);
  EXPECT_EQ(f.downloads, 17);
  EXPECT_EQ(f.day_k, 300);
  EXPECT_EQ(f.sysop_name, "The Sysop");
  EXPECT_EQ(f.event_time, "00:05");
  EXPECT_TRUE(f.error_corrected);
  EXPECT_EQ(f.last_time_on, "21:30");
  EXPECT_EQ(f.download_k, 2048);

  // COM0: is a caller at the host's console; 7E a seven-bit plain caller.
  auto l = door_sys();
  l[0] = "COM0:";
  l[19] = "7e";
  p = parse_drop_file(DropKind::door_sys, lines(l));
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.facts.comm, CommType::local);
  EXPECT_EQ(p.facts.graphics, '7');

  // The original 31-line form is whole; what the newer lines hold is not given.
  l = door_sys();
  l.resize(31);
  p = parse_drop_file(DropKind::door_sys, lines(l) + "\x1a");
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.facts.sysop_name, "");
  EXPECT_EQ(p.facts.download_k, -1);
}

// Every unusable file names its first bad line, whatever is wrong with it.
TEST(DropFile, UnusableFilesNameTheLine) {
  struct Case {
    const char* what;
    DropKind kind;
    std::string bytes;
    int line;
    const char* error;
  };
  auto door32_with = [](size_t i, std::string v) {
    auto l = kDoor32;
    l[i] = std::move(v);
    return lines(l);
  };
  auto door_sys_with = [](size_t i, std::string v) {
    auto l = door_sys();
    l[i] = std::move(v);
    return lines(l);
  };
  // Keeps the first n lines with their line ends, so the first line found missing is n + 1. The
  // result is a new string, which is why passing the temporary from door_sys() is fine.
  auto first = [](const std::vector<std::string>& l, size_t n) {
    return lines(std::vector<std::string>(l.begin(), l.begin() + static_cast<long>(n)));
  };
  std::string binary =
      "\x7f"
      "ELF\x02\x01\x01";
  binary += std::string(3, '\0') + "\x02\x00\x3e\x00";
  const std::vector<Case> cases = {
      {"empty", DropKind::door32, "", 1, "is missing"},
      {"empty", DropKind::door_sys, "", 1, "is missing"},
      {"truncated", DropKind::door32, first(kDoor32, 8), 9, "is missing"},
      {"truncated", DropKind::door_sys, first(door_sys(), 19), 20, "is missing"},
      {"truncated mid-line", DropKind::door_sys, first(door_sys(), 9) + "Rick Gr", 11,
       "is missing"},
      {"binary", DropKind::door32, binary, 1, "holds bytes that are not text"},
      {"binary", DropKind::door_sys, binary, 1, "holds bytes that are not text"},
      {"binary later", DropKind::door_sys, first(door_sys(), 12) + std::string("\0\0\1", 3), 13,
       "holds bytes that are not text"},
      {"comm type", DropKind::door32, door32_with(0, "3"), 1, "is not a comm type (0, 1 or 2)"},
      {"no name", DropKind::door32, door32_with(5, "   "), 6, "names no caller"},
      {"minutes", DropKind::door32, door32_with(8, "-5"), 9, "is not a number"},
      {"port", DropKind::door_sys, door_sys_with(0, "LPT1:"), 1, "is not a port (COM0: to COM9:)"},
      {"security", DropKind::door_sys, door_sys_with(14, "high"), 15, "is not a number"},
      {"date", DropKind::door_sys, door_sys_with(16, "14.03.88"), 17, "is not a date (MM/DD/YY)"},
      {"graphics", DropKind::door_sys, door_sys_with(19, "ANSI"), 20,
       "is not a graphics mode (GR, NG, 7E or RIP)"},
      {"too long", DropKind::door_sys, door_sys_with(10, std::string(300, 'x')), 11, "is too long"},
  };
  for (const Case& c : cases) {
    // Several descriptions appear once for each layout, so the kind is needed to tell which case
    // failed.
    SCOPED_TRACE(std::string(c.what) + " " + std::string(drop_kind_name(c.kind)));
    DropParse p = parse_drop_file(c.kind, c.bytes);
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error_line, c.line);
    EXPECT_EQ(p.error, c.error);
  }
}

// Line 2 is read only when the door takes the caller's line from it: what
// it says otherwise never stops the parse, and a handle the door cannot
// use is said for the host to be told.
TEST(DropFile, Door32HandleIsAProblemOnlyToSay) {
  auto door32_with = [](std::string comm, std::string handle) {
    auto l = kDoor32;
    l[0] = std::move(comm);
    l[1] = std::move(handle);
    return lines(l);
  };
  struct Case {
    const char* comm;
    const char* handle;
    int32_t fd;
    const char* problem;
  };
  // Each refused handle comes back as -1 with its reason in handle_problem, while ok() stays true.
  // Blanks around the number are dropped, so " 7 " gives 7. The last row shows that the reason is
  // recorded even for a local call, comm type 0.
  const std::vector<Case> cases = {
      {"2", "14", 14, ""},
      {"2", "-1", -1, "names no descriptor (-1)"},
      {"2", "socket", -1, "is not a number"},
      {"2", "1000001", -1, "is not a descriptor"},
      {"1", " 7 ", 7, ""},
      {"0", "-1", -1, "names no descriptor (-1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.comm) + "/" + c.handle);
    DropParse p = parse_drop_file(DropKind::door32, door32_with(c.comm, c.handle));
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.facts.handle, c.fd);
    EXPECT_EQ(p.facts.handle_problem, c.problem);
  }
}

// The files the Linux hosts write, byte for byte: CR LF or LF only alike.
TEST(DropFile, TheLinuxHostsOwnFilesParse) {
  // Binary mode keeps CR and LF exactly as stored, which is the point of these files. A file that
  // can't be opened yields an empty string, caught by the check before the parse, so a wrong path
  // isn't mistaken for a parser error.
  auto fixture = [](const std::string& name) {
    std::ifstream in(std::string(WN_SOURCE_DIR) + "/tests/fixtures/hosts/" + name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    const char* file;
    DropKind kind;
    CommType comm;
    const char* name;
    const char* baud;
    const char* city;
    int32_t node;
  };
  // The door32 layout has no line for the city, so those rows expect it empty.
  const std::vector<Case> cases = {
      {"enigma-door32.sys", DropKind::door32, CommType::telnet, "Alice Archer", "115200", "", 1},
      {"synchronet-native-door32.sys", DropKind::door32, CommType::telnet, "Betty Brown", "38400",
       "", 1},
      {"synchronet-intercept-door32.sys", DropKind::door32, CommType::local, "Carl Cole", "38400",
       "", 1},
      {"enigma-DOOR.SYS", DropKind::door_sys, CommType::serial, "Bob Baker", "57600", "Testville",
       1},
      {"synchronet-DOOR.SYS", DropKind::door_sys, CommType::serial, "Betty Brown", "38400",
       "Shelbyville, IL", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = fixture(c.file);
    ASSERT_FALSE(bytes.empty());
    DropParse p = parse_drop_file(c.kind, bytes);
    ASSERT_TRUE(p.ok()) << p.error_line << " " << p.error;
    EXPECT_EQ(p.facts.comm, c.comm);
    EXPECT_EQ(p.facts.real_name, c.name);
    EXPECT_EQ(p.facts.baud, c.baud);
    EXPECT_EQ(p.facts.city, c.city);
    EXPECT_EQ(p.facts.node, c.node);
  }
}

}  // namespace
}  // namespace wn
