/*
 * Checks whether a caller may download a file, judged by a list whose lines give a directory, a
 * file pattern, a security level and a password. The fixture writes the list; each case sets the
 * caller's level, queues the typed answer and calls download_allowed(), then looks at the screen
 * output and the caller log.
 */
#include "console/download_security.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/terminal/input_harness.h"

namespace wn::test {
namespace {

class DownloadSecurityTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    list_ = (dir_ / "DLSEC").string();
    // SECRET.TXT has a line of its own before *.*, so it is judged by its password at level 0.
    // Other files fall to level 20, except in \OTHER\, which needs 99.
    std::ofstream(list_, std::ios::binary) << ",SECRET.TXT,0,OPEN\r\n"
                                              "\\OTHER\\,*.*,99,\r\n"
                                              ",*.*,20,FREE\r\n";
    door().host.no_pause = true;
  }
  std::string list_;
};

TEST_F(DownloadSecurityTest, SecurityAndPasswords) {
  struct Case {
    const char* name;
    int16_t security;
    std::string file, typed;
    bool allowed;
  } cases[] = {
      {"below the level of *.*", 10, "PUBLIC.TXT", "", false},
      {"FREE is no password", 30, "PUBLIC.TXT", "", true},
      {"lower case matches", 30, "SECRET.TXT", "open\r", true},
      {"wrong password", 30, "SECRET.TXT", "wrong\r", false},
      {"no answer", 30, "SECRET.TXT", "\r", false},
  };
  for (const Case& c : cases) {
    Door& d = door();
    d.host.security = c.security;
    type(c.typed);
    EXPECT_EQ(download_allowed(d, c.file, list_), c.allowed) << c.name;
    const std::string out = sent();
    // Picks the cases with a typed word; a lone Enter has no characters to look for.
    if (c.typed.size() > 1) {
      const std::string word = c.typed.substr(0, c.typed.size() - 1);
      EXPECT_NE(out.find("Enter password for (SECRET.TXT) access: "), std::string::npos) << c.name;
      // Dots for the typed characters, never the characters.
      EXPECT_NE(out.find(std::string(word.size(), '.')), std::string::npos) << c.name;
      EXPECT_EQ(out.find(word), std::string::npos) << c.name;
    }
  }
  const std::string log = caller_log();
  EXPECT_NE(log.find("Insufficient Download Security for (PUBLIC.TXT)"), std::string::npos) << log;
  EXPECT_NE(log.find("Incorrect password given for (SECRET.TXT)"), std::string::npos) << log;
  // Looked for in both cases, since the password matches regardless of case and might be logged in
  // either form.
  EXPECT_EQ(log.find("WRONG"), std::string::npos);
  EXPECT_EQ(log.find("wrong"), std::string::npos);
}

TEST_F(DownloadSecurityTest, AnEntryForAnotherDirectoryDoesNotApply) {
  Door& d = door();
  d.host.security = 30;
  // Security 30 passes the general level of 20 but not the 99 of \OTHER\. The refusal is logged
  // under the bare file name.
  EXPECT_TRUE(download_allowed(d, "C:\\FILES\\PUBLIC.TXT", list_));
  EXPECT_FALSE(download_allowed(d, "\\OTHER\\PUBLIC.TXT", list_));
  EXPECT_NE(caller_log().find("Insufficient Download Security for (PUBLIC.TXT)"),
            std::string::npos);
}

}  // namespace
}  // namespace wn::test
