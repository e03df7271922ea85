#include "console/key_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "serial/serial_port.h"
#include "terminal/colour.h"
#include "terminal/keys.h"
#include "tests/support/memory_line.h"
#include "tests/terminal/input_harness.h"

namespace wn::test {
namespace {

class KeyFileTest : public InputTest {
 protected:
  void SetUp() override {
    line_for_door = &line_;
    InputTest::SetUp();
    std::ofstream(dir_ / "KEYS.TXT", std::ios::binary) << "Y\r";
    line_.attach(door());
    door().host.local_connection = false;
  }
  MemoryLine line_;  // before the door, which is built on it
};

TEST_F(KeyFileTest, TheSysopNamesTheFileItsKeysComeAsTheSysops) {
  Door& d = door();
  // The caller types a file name too: it must not be taken as the answer.
  line_.type("/etc/passwd\r");
  d.keyboard.push_keys((dir_ / "KEYS.TXT").string() + "\r");
  d.host.graphics_on = true;
  choose_key_file(d);
  ASSERT_NE(d.in.key_file.mode, TextMode::closed);
  EXPECT_EQ(get_key(d), 'Y');
  EXPECT_FALSE(d.in.key_from_caller);
  EXPECT_EQ(get_key(d), '\r');
  // The question was the sysop's alone: the caller got the new line it
  // starts on, left empty, and the default colour, as the erased prompt
  // would have left them.
  drain_output(d);
  EXPECT_EQ(line_.take_sent(), "\r\n" + named_colour(d, kDefaultColour));
  // Then the caller's own keys, marked as the caller's.
  EXPECT_EQ(get_key(d), '/');
  EXPECT_TRUE(d.in.key_from_caller);
  d.line.close();
}

TEST_F(KeyFileTest, NoAnswerOrNoSuchFileOpensNothing) {
  Door& d = door();
  d.keyboard.push_keys("\r");
  choose_key_file(d);
  EXPECT_EQ(d.in.key_file.mode, TextMode::closed);
  d.keyboard.push_keys("NO-SUCH.TXT\r");
  choose_key_file(d);
  EXPECT_EQ(d.in.key_file.mode, TextMode::closed);
  choose_key_file(d);  // headless with nothing typed: given up at once
  EXPECT_EQ(d.in.key_file.mode, TextMode::closed);
  d.line.close();
}

}  // namespace
}  // namespace wn::test
