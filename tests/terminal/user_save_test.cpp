// The call's save of the caller's user record: its time settled, then the
// whole record written in place, the others untouched.

#include <gtest/gtest.h>

#include <string>

#include "host/door_file.h"
#include "host/host_config.h"
#include "host/user_record.h"
#include "terminal/call_clock.h"
#include "tests/support/sample_door.h"

namespace wn::test {
namespace {

class UserSaveTest : public SampleDoorTest {
 protected:
  UserSaveTest() : SampleDoorTest({"--users", "4", "--caller", "3"}) {}
  void SetUp() override {
    SampleDoorTest::SetUp();
    check_door_file(*d);
    read_pcboard_dat(*d);
  }
};

TEST_F(UserSaveTest, SaveWritesTheWholeRecordInPlace) {
  load_user(*d);
  d->host.user.set_minutes_today(77);
  d->host.user.bytes[399] = 0xAB;
  std::string before = bbs.read("PCB/MAIN/USERS");
  save_user(*d);
  std::string after = bbs.read("PCB/MAIN/USERS");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(bbs.user(3).bytes, d->host.user.bytes);
  EXPECT_EQ(after.substr(0, 2 * UserRecord::kSize), before.substr(0, 2 * UserRecord::kSize));
  EXPECT_EQ(after.substr(3 * UserRecord::kSize), before.substr(3 * UserRecord::kSize));
}

}  // namespace
}  // namespace wn::test
