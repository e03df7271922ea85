// The caller's user record: the record the door file names, security by
// expiry, the conference, the write-back, and the bytes-left figure.

#include <gtest/gtest.h>

#include "host/door_file.h"
#include "host/host_config.h"
#include "host/user_record.h"
#include "tests/host/host_harness.h"
#include "tools/mbf_encode.h"

namespace wn::test {
namespace {

// Works on a sample tree with four users whose door file names the third. Setup reads the door
// file and then PCBOARD.DAT, and load_user and write_user_record then move that one record between
// the user file and host.user. Tests that need other contents change the record on disk and load
// it again; the bytes-left test sets its fields directly and loads nothing.
class UserRecordTest : public HostTest {
 protected:
  UserRecordTest() : HostTest({"--users", "4", "--caller", "3"}) {}
  void SetUp() override {
    // Has to run first: it makes the context that the two reads below fill.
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
  // The day of expiry itself still counts as valid; only the day before gives the expired level 5.
  // The texts compare as they stand, so 991231 sorts after 260115 and has not expired.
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
    // Overrides what setup read from PCBOARD.DAT, so it must be set before load_user works out the
    // security.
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
  for (Case c : std::vector<Case>{{255, 300, 300}, {0, 42, 42}, {7, 300, 7}}) {
    UserRecord u = bbs.user(3);
    u.set_last_conference(c.byte);
    u.set_last_conference_word(c.word);
    bbs.set_user(3, u);
    load_user(*d);
    // Widened to int because a uint8_t would print as a character.
    EXPECT_EQ(d->host.current_conference, c.conference) << int{c.byte};
  }
}

// A user file shorter than the caller's record stops the door.
TEST_F(UserRecordTest, RecordPastTheEndOfTheUserFileIsFatal) {
  // Leaves one whole record and 100 bytes of the second. The caller's record 3 is index 2 from
  // zero, and the part record does not count, so the stop reports 2 against an end of 1.
  bbs.write("PCB/MAIN/USERS", bbs.read("PCB/MAIN/USERS").substr(0, UserRecord::kSize + 100));
  const FatalStop stop = fatal_stop_of([&] { load_user(*d); });
  EXPECT_EQ(stop.message, "Error: ATTEMPTED READ BEYOND EOF, FN=$4$ N=$5W$ EOF=$6W$");
  EXPECT_EQ(stop.params.p5w, 2);
  EXPECT_EQ(stop.params.p6w, 1);
}

// The call's save settles its time first (tests/terminal/user_save_test.cpp).
TEST_F(UserRecordTest, SaveWritesTheWholeRecordInPlace) {
  load_user(*d);
  d->host.user.set_minutes_today(77);
  // A raw byte far into the record changes too, so a write that stopped short of it would fail the
  // comparison below.
  d->host.user.bytes[399] = 0xAB;
  std::string before = bbs.read("PCB/MAIN/USERS");
  write_user_record(*d);
  std::string after = bbs.read("PCB/MAIN/USERS");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(bbs.user(3).bytes, d->host.user.bytes);
  // Record 3 fills the bytes from 2 * kSize up to 3 * kSize; everything on either side must be
  // unchanged.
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
  // Figures are in K: 1024 - 20480 / 1024 = 1004, and with 100 earned and half a K more downloaded
  // 1103.5 becomes 1103. An allowance of 32767 plus 40000 earned would be 72767, so the cap
  // applies.
  for (Case c : std::vector<Case>{{1024, 0, 20480, 1004},
                                  {1024, 100, 20480 + 512, 1103},
                                  {10, 0, 1e6, 0},
                                  {32767, 0, 1e9, 32767},  // unlimited: today's bytes do not count
                                  {32767, 40000, 0, 65535},  // capped
                                  {-5, 0, 0, 0}}) {
    d->host.door_file.set_k_allowed(c.k_allowed);
    d->host.user.set_earned_k(c.earned);
    // The record keeps this figure in Microsoft Binary Format, so the plain double is encoded
    // first.
    d->host.user.set_day_bytes(tools::mbf_double(c.day_bytes));
    EXPECT_EQ(k_bytes_left(d->host.door_file, d->host.user), c.left)
        << c.k_allowed << " " << c.earned << " " << c.day_bytes;
  }
}

}  // namespace
}  // namespace wn::test
