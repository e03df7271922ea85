// The users waiting for validation, read straight from the host's user file.

#include <gtest/gtest.h>

#include <string>

#include "door/new_users.h"
#include "tests/door/screens_harness.h"

namespace wn::test {
namespace {

// Makes the raw bytes of one user record. Tests join several into a user file with nothing between
// them, so a record's place follows from the size of the ones before it.
std::string user(const std::string& name, const std::string& city, uint8_t level,
                 int16_t times_on) {
  UserRecord u;
  u.set_user_name(name);
  u.set_city(city);
  u.set_security_level(level);
  u.set_times_on(times_on);
  return std::string(u.bytes.begin(), u.bytes.end());
}

class NewUsersTest : public ScreensTest {
 protected:
  // The base SetUp goes first: it makes the door and the scratch directory in which the relative
  // name USERS is looked up. Each test writes that file itself.
  void SetUp() override {
    ScreensTest::SetUp();
    door().host.pcb.user_file = "USERS";
    door().app.config.set_new_user_security(10);
  }
  std::string listing() {
    list_new_users(door());
    return plain(received());
  }
};

const std::string kHeading = "─────────── New Users waiting to be validated\r\n\r\n";
const std::string kNone = "[√]  * No New Users *              \r\n";

TEST_F(NewUsersTest, UsersOfTheNewUserLevelInFileOrder) {
  // The level must equal 10: neighbours 9 and 11 stay out, as does 110. Numbers count the users
  // listed, so Ann, the second record, is [1]. The 25-letter name and 24-letter city come out
  // whole, while two blanks cut "EVE  EDGAR" to Eve.
  write_file("USERS", user("SYSOP", "HOME", 110, 900) + user("ANN ABLE", "AURORA, CO", 10, 1) +
                          user("BOB BAKER", "BOSTON, MA", 9, 2) +
                          user("ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWX", 10, 2) +
                          user("DAN DALE", "DALLAS, TX", 11, 4) +
                          user("EVE  EDGAR", "EL PASO, TX", 10, -3) +
                          std::string(100, '\x0a'));  // a partial record at the end
  EXPECT_EQ(listing(),
            kHeading +
                " [1]∙Ann Able from Aurora, Co * Times On: 1.\r\n"
                " [2]∙Abcdefghijklmnopqrstuvwxy from Abcdefghijklmnopqrstuvwx * Times On: 2.\r\n"
                " [3]∙Eve from El Paso, Tx * Times On: -3.\r\n");
}

TEST_F(NewUsersTest, NoNewUsers) {
  write_file("USERS", user("SYSOP", "HOME", 110, 900) + user("BOB BAKER", "BOSTON, MA", 9, 2));
  EXPECT_EQ(listing(), kHeading + kNone);
  // An empty user file and, below, one that does not exist read the same as a file with no match.
  write_file("USERS", "");
  EXPECT_EQ(listing(), kHeading + kNone);
  door().host.pcb.user_file = "NOSUCH";
  EXPECT_EQ(listing(), kHeading + kNone);
}

}  // namespace
}  // namespace wn::test
