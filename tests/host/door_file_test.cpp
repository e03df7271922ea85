// The door file: read and written back at the length the host left it,
// the no-caller stop, release, and the local image.

#include <gtest/gtest.h>

#include "host/door_file.h"
#include "host/user_record.h"
#include "tests/host/host_harness.h"

namespace wn::test {
namespace {

class DoorFileTest : public HostTest {};

// A door file of any length comes back at the length read (at most the
// 1144 bytes of the image), with only the two conference fields replaced.
TEST_F(DoorFileTest, RoundTripKeepsTheLengthReadAndEveryUnnamedByte) {
  struct Case {
    size_t size, count, ext_count;
  };
  for (Case c : std::vector<Case>{
           {0, 0, 0}, {5, 5, 0}, {128, 128, 0}, {144, 144, 0}, {200, 144, 56}, {2000, 144, 1000}}) {
    SCOPED_TRACE(c.size);
    std::string original;
    for (size_t i = 0; i < c.size; ++i) original += static_cast<char>(i * 7 + 3);
    bbs.write("PCB/PCBOARD.SYS", original);
    d->host.user.set_last_conference(7);
    d->host.user.set_last_conference_word(300);

    read_door_file(*d);
    EXPECT_EQ(d->host.door_file.door_file_count, c.count);
    EXPECT_EQ(d->host.door_file.door_file_ext_count, c.ext_count);
    save_door_file(*d);

    std::string saved = bbs.read("PCB/PCBOARD.SYS");
    std::string expected = original.substr(0, c.count + c.ext_count);
    if (expected.size() > DoorFile::kConference) expected[DoorFile::kConference] = 7;
    if (expected.size() >= DoorFile::kConferenceNumber + 2)
      expected.replace(DoorFile::kConferenceNumber, 2, "\x2c\x01");
    EXPECT_EQ(saved, expected);
  }
}

TEST_F(DoorFileTest, ShortFileLeavesTheRestOfThePrimaryAreaZero) {
  bbs.write("PCB/PCBOARD.SYS", std::string(20, 'x'));
  d->host.door_file.primary.fill(' ');
  read_door_file(*d);
  EXPECT_EQ(d->host.door_file.primary[19], 'x');
  EXPECT_EQ(d->host.door_file.primary[20], 0);
  EXPECT_EQ(d->host.door_file.primary[143], 0);
}

TEST_F(DoorFileTest, MissingDoorFileIsFatal9990) {
  bbs.remove("PCB/PCBOARD.SYS");
  const FatalStop stop = fatal_stop_of([&] { read_door_file(*d); });
  EXPECT_EQ(stop.message, "Error: [$5W$] Can't open: $3$");
  EXPECT_EQ(stop.params.p5w, 9990);
  EXPECT_NE(stop.params.p3.find("PCBOARD.SYS"), std::string::npos) << stop.params.p3;
}

// The record-number word is shown unsigned: "-1" is 12589, "  " is 8224;
// a blank name stops even a valid number. $DOOR.BAT goes only in the
// ordinary modes and 'R'. (The record with the number in it:
// tests/session/lower_layer_stops_test.cpp.)
TEST_F(DoorFileTest, NoCallerStopsWithTheRecordWordAndDeletesTheDoorBatchInOrdinaryModes) {
  struct Case {
    const char* number;  // the two bytes at offset 23, or nullptr: keep
    bool blank_name;
    char mode;
    uint16_t shown;
    bool batch_deleted;
  };
  const DoorFile sample = bbs.door_file();
  for (Case c : std::vector<Case>{{"-1", false, '-', 12589, true},
                                  {"  ", false, 'N', 8224, true},
                                  {nullptr, true, 'R', 2, true},
                                  {"-1", false, 'K', 12589, false},
                                  {"  ", false, 'X', 8224, false}}) {
    SCOPED_TRACE(std::string(1, c.mode));
    SetUp();
    bbs.write("PCB/$DOOR.BAT", "@echo off\r\n");
    DoorFile f = sample;
    if (c.number) std::copy_n(c.number, 2, f.primary.begin() + DoorFile::kUserRecordNumber);
    if (c.blank_name) f.set_full_name("");
    bbs.set_door_file(f, 128);
    d->host.door_mode = static_cast<DoorMode>(c.mode);

    const FatalStop stop = fatal_stop_of([&] { check_door_file(*d); });
    EXPECT_EQ(stop.message, "Not Logged In or Invalid User Number in PCBOARD.SYS! U=$6W$");
    EXPECT_EQ(stop.params.p6w, c.shown);
    EXPECT_EQ(!bbs.exists("PCB/$DOOR.BAT"), c.batch_deleted);
  }
}

TEST_F(DoorFileTest, CheckDerivesTheWorkingValues) {
  DoorFile f = bbs.door_file();
  f.set_connect_speed("96");
  f.set_first_name("ALICE");
  f.set_language(".SP");
  f.set_graphics('Y');
  bbs.set_door_file(f, 128);
  check_door_file(*d);
  EXPECT_EQ(d->host.connect_text, "96");
  EXPECT_FALSE(d->host.local_connection);
  EXPECT_TRUE(d->host.graphics_on);
  EXPECT_EQ(d->host.caller_first_name, "ALICE");
  EXPECT_EQ(d->host.caller_language, ".SP");

  f.set_connect_speed("Local");
  f.set_graphics('7');
  bbs.set_door_file(f, 128);
  check_door_file(*d);
  EXPECT_TRUE(d->host.local_connection);
  EXPECT_FALSE(d->host.graphics_on);
}

// On logoff the host must find no caller: bytes 9..127 are blanks (but
// for the conference byte, which every save puts back), bytes 0..8 and
// everything past the host's 128-byte layout are kept.
TEST_F(DoorFileTest, ReleaseBlanksBytes9To127Only) {
  std::string original;
  for (size_t i = 0; i < 200; ++i) original += static_cast<char>('A' + i % 26);
  bbs.write("PCB/PCBOARD.SYS", original);
  read_door_file(*d);
  d->host.user.set_last_conference(3);
  d->host.user.set_last_conference_word(
      get_i16(d->host.door_file.primary, DoorFile::kConferenceNumber));

  release_door_file(*d);

  std::string saved = bbs.read("PCB/PCBOARD.SYS");
  ASSERT_EQ(saved.size(), 200u);
  EXPECT_EQ(saved.substr(0, 9), original.substr(0, 9));
  std::string blanks(119, ' ');
  blanks[DoorFile::kConference - 9] = 3;
  EXPECT_EQ(saved.substr(9, 119), blanks);
  EXPECT_EQ(saved.substr(DoorFile::kUserRecordNumber, 2), "  ");
  EXPECT_EQ(saved.substr(128), original.substr(128));
}

TEST_F(DoorFileTest, LocalImageIsTheSysopWithTwoHours) {
  set_time(9, 7);
  make_local_door_file(d->clock, d->host);
  const DoorFile& f = d->host.door_file;
  EXPECT_EQ(d->host.door_mode, DoorMode::local);
  EXPECT_EQ(d->host.connect_text, "Local");
  EXPECT_EQ(d->host.caller_full_name, "SYSOP");
  EXPECT_EQ(d->host.caller_first_name, "SYSOP");
  EXPECT_EQ(f.full_name(), "SYSOP                    ");
  EXPECT_EQ(f.logon_time(), "09:07");
  EXPECT_EQ(f.logon_minute(), 9 * 60 + 7);
  EXPECT_EQ(f.user_record_number(), 1);
  EXPECT_EQ(f.minutes_allowed(), 120);
  EXPECT_EQ(f.graphics(), 'N');
  EXPECT_TRUE(f.caller_alarm());
  EXPECT_FALSE(d->host.graphics_on);
  // The start values stay: display on, local speeds.
  EXPECT_TRUE(f.display());
  EXPECT_EQ(f.connect_speed(), "Local");
  EXPECT_EQ(f.dte_speed(), "19200");
}

// A speed longer than the five-character fields is written shorter, never
// cut to another number; what fits, or is no number, is as before.
TEST(DoorFileSpeed, ASpeedTooLongForItsFieldIsWrittenInThousands) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"38400", "38400"},   {"115200", "115K"},  {"230400", "230K"}, {"921600", "921K"},
      {"1000000", "1000K"}, {"12000000", "12M"}, {"Local", "Local"}, {"2400 ", "2400 "},
  };
  for (const auto& [speed, field] : cases) EXPECT_EQ(DoorFile::speed_field(speed), field) << speed;
}

}  // namespace
}  // namespace wn::test
