// The caller's user record: its layout, the record the door file names,
// security by expiry, the conference, the write-back, and the bytes-left
// figure.

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "host/door_file.h"
#include "host/host_config.h"
#include "host/user_record.h"
#include "tests/host/host_harness.h"
#include "tools/mbf_encode.h"

namespace wn::test {
namespace {

// The layout by the file's own numbers, not the header's: each field set
// to a value of its own lands at its place, little-endian, and every byte
// no field names keeps what it held.
TEST(UserRecordLayout, EachFieldAtItsPlaceLittleEndianAndTheRestCarriedThrough) {
  using Bytes = std::vector<uint8_t>;
  // Pads with blanks to the field's full width, so the comparison also covers the tail: "ANN
  // ADAMS" is 9 characters and becomes 25 bytes, the last 16 of them spaces. A text longer than
  // the width would be cut by the resize, so the samples are kept within it.
  const auto text = [](std::string_view s, size_t width) {
    Bytes b(s.begin(), s.end());
    b.resize(width, ' ');
    return b;
  };
  UserRecord u;
  // Must come before the setters. No value set below contains the byte 0xEE, so a byte that still
  // holds it was not written.
  u.bytes.fill(0xEE);
  u.set_user_name("ANN ADAMS");
  u.set_city("AMES, IA");
  u.set_password("SECRET");
  u.set_data_phone("515-555-0101");
  u.set_home_phone("515-555-0102");
  u.set_last_date_on("260114");
  u.set_last_time_on("21:05");
  u.set_expert('Y');
  u.set_last_dir_scan("260110");
  u.set_security_level(20);
  // The two halves differ, so a swapped byte order would show: the low byte 0x34 comes first.
  u.set_times_on(0x1234);
  u.set_page_length(23);
  u.set_uploads(0x0102);
  // A negative count checks the sign: -2 is 0xFFFE in two's complement, stored as FE FF.
  u.set_downloads(-2);
  u.set_day_bytes({1, 2, 3, 4, 5, 6, 7, 8});
  u.set_comment1("FIRST");
  u.set_comment2("SECOND");
  u.set_minutes_today(77);
  u.set_expiry_date("261231");
  u.set_expired_security(5);
  u.set_last_conference(255);
  u.set_total_dl_bytes({11, 12, 13, 14, 15, 16, 17, 18});
  u.set_total_ul_bytes({21, 22, 23, 24, 25, 26, 27, 28});
  u.set_ext_user_record(0x0A0B);
  u.set_conf_shown(42);
  u.set_file_number(3);
  // Above 32767, so it needs all 16 bits unsigned: 40000 is 0x9C40, stored as 40 9C.
  u.set_earned_k(40000);
  u.set_last_conference_word(300);

  struct Field {
    const char* name;
    size_t at;
    Bytes bytes;
  };
  // Offsets are typed out rather than taken from the header, so a field moved there fails here.
  // The gaps in the list (99-100, 193-207, 224-389, 392 and 395) are bytes no setter may touch.
  const std::vector<Field> fields = {
      {"user name", 0, text("ANN ADAMS", 25)},
      {"city", 25, text("AMES, IA", 24)},
      {"password", 49, text("SECRET", 12)},
      {"data phone", 61, text("515-555-0101", 13)},
      {"home phone", 74, text("515-555-0102", 13)},
      {"last date on", 87, text("260114", 6)},
      {"last time on", 93, text("21:05", 5)},
      {"expert", 98, {'Y'}},
      {"last directory scan", 101, text("260110", 6)},
      {"security", 107, {20}},
      {"times on", 108, {0x34, 0x12}},
      {"page length", 110, {23}},
      {"uploads", 111, {0x02, 0x01}},
      {"downloads", 113, {0xFE, 0xFF}},
      {"day's bytes", 115, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"comment 1", 123, text("FIRST", 30)},
      {"comment 2", 153, text("SECOND", 30)},
      {"minutes today", 183, {77, 0}},
      {"expiry date", 185, text("261231", 6)},
      {"expired security", 191, {5}},
      {"last conference", 192, {255}},
      {"bytes downloaded", 208, {11, 12, 13, 14, 15, 16, 17, 18}},
      {"bytes uploaded", 216, {21, 22, 23, 24, 25, 26, 27, 28}},
      {"extended user record", 390, {0x0B, 0x0A}},
      {"conference shown", 393, {42}},
      {"file number", 394, {3}},
      {"earned kilobytes", 396, {0x40, 0x9C}},
      {"last conference word", 398, {0x2C, 0x01}},
  };
  std::vector<bool> named(UserRecord::kSize, false);
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    // Stops the test before a bad offset could form iterators past the record or index past the
    // end of named.
    ASSERT_LE(f.at + f.bytes.size(), UserRecord::kSize);
    EXPECT_EQ(Bytes(u.bytes.begin() + static_cast<std::ptrdiff_t>(f.at),
                    u.bytes.begin() + static_cast<std::ptrdiff_t>(f.at + f.bytes.size())),
              f.bytes);
    for (size_t i = 0; i < f.bytes.size(); ++i) named[f.at + i] = true;
  }
  // Catches a setter that writes too wide: the spill into a gap would no longer read 0xEE.
  for (size_t i = 0; i < UserRecord::kSize; ++i) {
    if (named[i]) continue;
    EXPECT_EQ(u.bytes[i], 0xEE) << "byte " << i;
  }
}

class UserRecordTest : public HostTest {
 protected:
  // Record 3 of 4 has neighbours on both sides, which the save test needs to see that neither is
  // disturbed.
  UserRecordTest() : HostTest({"--users", "4", "--caller", "3"}) {}
  // The door file and configuration are read here, but load_user is left to each test, so that a
  // test can first change the user file or the host's settings.
  void SetUp() override {
    HostTest::SetUp();
    check_door_file(*d);
    read_pcboard_dat(*d);
  }
};

TEST_F(UserRecordTest, LoadsTheRecordTheDoorFileNamesAndTheFullNameFromTheDoorFile) {
  load_user(*d);
  EXPECT_EQ(d->host.user.bytes, bbs.user(3).bytes);
  EXPECT_EQ(d->host.caller_full_name, "BOB BAKER");
}

// Expiry compares YYMMDD texts with today (15 Jan 2026 = 260115); a date
// starting with '0' never expires, and without subscription checking
// nothing does.
TEST_F(UserRecordTest, SecurityFollowsTheExpiryDate) {
  struct Case {
    bool checking;
    const char* expiry;
    int security;
  };
  // The caller's own level is 20 and the expired one 5. 260114 is before 260115 and gives 5; the
  // day itself still gives 20. 991231 sorts after today as text, so it has not expired. The last
  // case repeats the expired date with checking off.
  for (Case c : std::vector<Case>{{true, "000000", 20},
                                  {true, "260114", 5},
                                  {true, "260115", 20},
                                  {true, "991231", 20},
                                  {false, "260114", 20}}) {
    SCOPED_TRACE(c.expiry);
    UserRecord u = bbs.user(3);
    u.set_security_level(20);
    u.set_expired_security(5);
    u.set_expiry_date(c.expiry);
    bbs.set_user(3, u);
    d->host.pcb.subscription_check = c.checking;
    load_user(*d);
    EXPECT_EQ(d->host.security, c.security);
  }
}

TEST_F(UserRecordTest, ConferenceByteUnless0Or255ThenTheWord) {
  struct Case {
    uint8_t byte;
    int16_t word;
    int16_t conference;
  };
  // 300 does not fit in a byte, so only the word can give it. In the last case the word also holds
  // 300, which shows that a usable byte wins.
  for (Case c : std::vector<Case>{{255, 300, 300}, {0, 42, 42}, {7, 300, 7}}) {
    UserRecord u = bbs.user(3);
    u.set_last_conference(c.byte);
    u.set_last_conference_word(c.word);
    bbs.set_user(3, u);
    load_user(*d);
    EXPECT_EQ(d->host.current_conference, c.conference) << int{c.byte};
  }
}

// A user file shorter than the caller's record stops the door.
TEST_F(UserRecordTest, RecordPastTheEndOfTheUserFileIsFatal) {
  // Leaves one whole record and 100 bytes of the second, so the caller's third record lies wholly
  // past the end.
  bbs.write("PCB/MAIN/USERS", bbs.read("PCB/MAIN/USERS").substr(0, UserRecord::kSize + 100));
  const FatalStop stop = fatal_stop_of([&] { load_user(*d); });
  EXPECT_EQ(stop.message, "Error: ATTEMPTED READ BEYOND EOF, FN=$4$ N=$5W$ EOF=$6W$");
  // Record numbers count from 0 here, so the third record is 2; the file's length counts whole
  // records only, so the partial second one is left out and gives 1.
  EXPECT_EQ(stop.params.p5w, 2);
  EXPECT_EQ(stop.params.p6w, 1);
}

// The call's save settles its time first (tests/terminal/user_save_test.cpp).
TEST_F(UserRecordTest, SaveWritesTheWholeRecordInPlace) {
  load_user(*d);
  d->host.user.set_minutes_today(77);
  // Set directly in the record's last bytes, to show that the write covers the record's tail and
  // not just the field changed by its setter.
  d->host.user.bytes[399] = 0xAB;
  std::string before = bbs.read("PCB/MAIN/USERS");
  write_user_record(*d);
  std::string after = bbs.read("PCB/MAIN/USERS");
  // The sizes must agree before the slices below mean anything: the save may neither lengthen nor
  // cut the file.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(bbs.user(3).bytes, d->host.user.bytes);
  // Records 1 and 2 lie before the caller's, record 4 after it.
  EXPECT_EQ(after.substr(0, 2 * UserRecord::kSize), before.substr(0, 2 * UserRecord::kSize));
  EXPECT_EQ(after.substr(3 * UserRecord::kSize), before.substr(3 * UserRecord::kSize));
}

TEST_F(UserRecordTest, BytesLeftIsTheAllowanceLessTodaysDownloadsWithin0To65535) {
  struct Case {
    int16_t k_allowed;
    uint16_t earned;
    double day_bytes;
    int32_t left;
  };
  // Allowance plus earned, less the day's bytes / 1024. Second case: 1024 + 100 - 20.5 = 1103.5,
  // and the fraction is dropped. Third: about 976 K used of 10 stops at 0. Fifth: 32767 + 40000 =
  // 72767 is held to 65535.
  for (Case c : std::vector<Case>{{1024, 0, 20480, 1004},
                                  {1024, 100, 20480 + 512, 1103},
                                  {10, 0, 1e6, 0},
                                  {32767, 0, 1e9, 32767},  // unlimited: today's bytes do not count
                                  {32767, 40000, 0, 65535},  // capped
                                  {-5, 0, 0, 0}}) {
    d->host.door_file.set_k_allowed(c.k_allowed);
    d->host.user.set_earned_k(c.earned);
    // The record holds this figure as eight encoded bytes, so the plain double must be converted
    // before it is set.
    d->host.user.set_day_bytes(tools::mbf_double(c.day_bytes));
    EXPECT_EQ(k_bytes_left(d->host.door_file, d->host.user), c.left)
        << c.k_allowed << " " << c.earned << " " << c.day_bytes;
  }
}

}  // namespace
}  // namespace wn::test
