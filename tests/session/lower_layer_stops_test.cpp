// The stops and reports the lower layers raise, as the call's session shows
// them: the error record with the stop's parameters filled in (numbers with
// commas), exit code 99, and the sysop's screen. The layers' own tests
// check what each hands up.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/conference.h"
#include "host/door_file.h"
#include "host/host_config.h"
#include "host/user_record.h"
#include "serial/serial_port.h"
#include "tests/support/env_setting.h"
#include "tests/support/sample_door.h"
#include "util/dos_file_layer.h"
#include "util/memory_blocks.h"

namespace wn::test {
namespace {

// Runs each stop against a sample host tree with four users, the third being the caller, whose
// user record is number 2 counted from 0. The helper is public because the table's lambdas reach
// it through a LowerLayerStops reference, and C++ does not let a test class derived from this one
// use protected members that way.
class LowerLayerStops : public SampleDoorTest {
 protected:
  LowerLayerStops() : SampleDoorTest({"--users", "4", "--caller", "3"}) {}

 public:
  // The door file with `word` as its user-record number, `blank_name`: no name.
  void set_no_caller(const char* word, bool blank_name = false) {
    DoorFile f = bbs.door_file();
    // Copies exactly two bytes over the number field, zero bytes included, so `word` must point to
    // at least two. A null `word` keeps the number the tree was made with.
    if (word) std::copy_n(word, 2, f.primary.begin() + DoorFile::kUserRecordNumber);
    if (blank_name) f.set_full_name("");
    bbs.set_door_file(f, 128);
  }
};

TEST_F(LowerLayerStops, ErrorRecordShowsTheStopWithItsParameters) {
  // `stop` damages the files and then makes the call that should stop. Each text in `shown` must
  // appear in the error record, in any order.
  struct Case {
    const char* what;
    std::function<void(LowerLayerStops&)> stop;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases{
      // The DOS file layer's record reads and writes.
      {"read beyond the end",
       [](LowerLayerStops& t) {
         t.bbs.write("DOOR/REC.DAT", std::string(30, 'r'));  // 3 records of 10
         uint8_t rec[10];
         // The buffer's size is the record size: 30 / 10 = 3 records, and 5 lies past that count,
         // so the stop comes from the bounds check.
         read_record_at(*t.d, "REC.DAT", 5, rec);
       },
       {"ATTEMPTED READ BEYOND EOF, FN=REC.DAT N=5 EOF=3"}},
      {"read at the end",
       [](LowerLayerStops& t) {
         t.bbs.write("DOOR/REC.DAT", std::string(30, 'r'));
         uint8_t rec[10];
         // Record 3 equals the count and passes the bounds check, which leaves the read itself to
         // fail: at position 30 it gets 0 of 10 bytes, hence B=10 N=0 P=30.
         read_record_at(*t.d, "REC.DAT", 3, rec);
       },
       {"READ FAILURE, FN=REC.DAT B=10 N=0 P=30"}},
      {"write beyond the end",
       [](LowerLayerStops& t) {
         t.bbs.write("DOOR/REC.DAT", std::string(20, 'r'));  // 4 records of 5
         const uint8_t x[5] = {'x', 'x', 'x', 'x', 'x'};
         // 20 / 5 = 4 records, so writing number 6 would leave a gap and is refused.
         write_record_at(*t.d, "REC.DAT", 6, x);
       },
       {"ATTEMPTED WRITE BEYOND EOF, FN=REC.DAT N=6 EOF=4"}},
      {"missing record file",
       [](LowerLayerStops& t) {
         uint8_t rec[4];
         read_record_at(*t.d, "NONE.DAT", 0, rec);
       },
       {"[9,999] Can't open: NONE.DAT"}},
      // The host's files.
      {"damaged EXTUSER",
       [](LowerLayerStops& t) {
         read_pcboard_dat(*t.d);
         // CONFINFO is removed so that it has to be built anew, and the one-byte EXTUSER is too
         // short for the read that this takes.
         t.bbs.remove("DOOR/CONFINFO");
         t.bbs.write("DOOR/EXTUSER", "Z");
         build_confinfo(*t.d);
       },
       {"READ FAILURE"}},
      {"missing conference names",
       [](LowerLayerStops& t) {
         read_pcboard_dat(*t.d);
         t.bbs.remove("DOOR/CONFINFO");
         t.bbs.remove("DOOR/EXTUSER");
         t.bbs.remove("PCB/MAIN/CNAMES");
         build_confinfo(*t.d);
       },
       {"[107] Can't open: "}},
      {"conference past the end",
       [](LowerLayerStops& t) {
         read_pcboard_dat(*t.d);
         read_conference(*t.d, 5);
       },
       {"ATTEMPTED READ BEYOND EOF"}},
      {"short message base header",
       [](LowerLayerStops& t) {
         t.d->host.message_base = t.bbs.path("PCB/MAIN/MSGS");
         // The file exists but its 100 bytes are shorter than the header, so the stop is a failed
         // read and not a failed open.
         t.bbs.write("PCB/MAIN/MSGS", std::string(100, '\0'));
         total_calls(*t.d);
       },
       {"READ FAILURE"}},
      {"missing door file",
       [](LowerLayerStops& t) {
         t.bbs.remove("PCB/PCBOARD.SYS");
         read_door_file(*t.d);
       },
       {"[9,990] Can't open: ", "PCBOARD.SYS"}},
      {"record number -1",
       [](LowerLayerStops& t) {
         // The two characters are read as a little-endian number: '-' is 2D and '1' is 31, so 312D
         // hex = 12,589.
         t.set_no_caller("-1");
         check_door_file(*t.d);
       },
       {"Not Logged In or Invalid User Number in PCBOARD.SYS! U=12,589\r\n"}},
      {"record number blank",
       [](LowerLayerStops& t) {
         // Two spaces read the same way give 2020 hex = 8,224.
         t.set_no_caller("  ");
         check_door_file(*t.d);
       },
       {"Not Logged In or Invalid User Number in PCBOARD.SYS! U=8,224\r\n"}},
      {"no name",
       [](LowerLayerStops& t) {
         // The number is a valid one here, so the blank name alone must cause the stop. The zero
         // byte is copied too, because the copy goes by length.
         t.set_no_caller("\x02\x00", true);  // record 2, but no name
         check_door_file(*t.d);
       },
       {"Not Logged In or Invalid User Number in PCBOARD.SYS! U=2\r\n"}},
      {"missing host configuration",
       [](LowerLayerStops& t) {
         t.bbs.remove("PCB/PCBOARD.DAT");
         read_pcboard_dat(*t.d);
       },
       {"[108] Can't open: "}},
      {"user record past the end",
       [](LowerLayerStops& t) {
         check_door_file(*t.d);
         read_pcboard_dat(*t.d);
         // One whole record and 100 bytes of the next remain. A partial record does not count, so
         // EOF is 1 while the caller's record is number 2.
         t.bbs.write("PCB/MAIN/USERS",
                     t.bbs.read("PCB/MAIN/USERS").substr(0, UserRecord::kSize + 100));
         load_user(*t.d);
       },
       {"ATTEMPTED READ BEYOND EOF", "N=2 EOF=1"}},
  };
  // Each case damages the tree its own way; it starts from the tree as made.
  std::vector<std::pair<std::string, std::string>> as_made;
  // Read before any case runs, while the tree is still undamaged.
  for (const char* name : {"DOOR/CONFINFO", "DOOR/EXTUSER", "PCB/MAIN/CNAMES", "PCB/MAIN/MSGS",
                           "PCB/MAIN/USERS", "PCB/PCBOARD.SYS", "PCB/PCBOARD.DAT"})
    as_made.emplace_back(name, bbs.read(name));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The files go back before SetUp, so that the new door starts on an intact tree.
    for (const auto& [name, bytes] : as_made) bbs.write(name, bytes);
    SetUp();
    // Records are appended, so one left by an earlier case could satisfy this case's search.
    bbs.remove("DOOR/$door.err");
    EXPECT_EQ(exit_code([&] { c.stop(*this); }), 99);
    for (const std::string& text : c.shown)
      EXPECT_NE(door_err().find(text), std::string::npos) << door_err();
  }
}

// The serial driver's line, named by COMDEV, that cannot be opened.
TEST_F(LowerLayerStops, ErrorRecordNamesTheLineThatCannotBeOpened) {
  struct Case {
    const char* comdev;
    const char* shown;
  };
  // Two ways for the open to fail, each with its own number in the record and followed by the name
  // as COMDEV gave it.
  for (const Case& c :
       {Case{"fd:99", "[6] Can't open: fd:99"},
        Case{"/dev/wallnote-no-such-tty", "[2] Can't open: /dev/wallnote-no-such-tty"}}) {
    SCOPED_TRACE(c.comdev);
    SetUp();
    bbs.remove("DOOR/$door.err");
    // Has to be in place before open_port reads it, and lasts until the end of this pass.
    EnvSetting comdev("COMDEV", c.comdev);
    d->host.local_connection = false;
    d->host.serial_via_bios = false;
    d->host.port_number = 1;
    EXPECT_EQ(exit_code([&] { open_port(*d); }), 99);
    EXPECT_NE(door_err().find(c.shown), std::string::npos) << door_err();
  }
}

TEST_F(LowerLayerStops, ReportsAndTheSysopsTextReachTheLocalScreen) {
  // A failed open is reported and returns -1; the program goes on, unlike the failed allocation
  // below.
  EXPECT_EQ(dos_open(*d, "C:\\NODIR\\FILE.DAT", DosAccess::read), -1);
  // The arena holds 102,400 bytes. The first block of 65,520 leaves at most 36,880, so a second of
  // the same size cannot fit.
  d->memory = platform::MemoryArena(100 * 1024);
  uint8_t* a = nullptr;
  dos_getmem(*d, a, 65520);
  // Measured between the two requests, because the stop's text names the largest block free at
  // that moment.
  const uint32_t largest = dos_largest_block(d->memory);
  uint8_t* b = nullptr;
  EXPECT_EQ(exit_code([&] { dos_getmem(*d, b, 65520); }), 99);

  const std::string shown = screen();
  EXPECT_NE(shown.find(" DOS error [DIR NOT FOUND] on file [C:\\NODIR\\FILE.DAT] during [OPEN]"),
            std::string::npos)
      << shown;
  // These byte counts are shown without commas, unlike the numbers filled into the error record.
  EXPECT_NE(shown.find("dos_getmem: Can't allocate 65520 bytes."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Largest available block is " + std::to_string(largest) + " bytes."),
            std::string::npos)
      << shown;
}

}  // namespace
}  // namespace wn::test
