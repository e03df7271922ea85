// The sysop presence line and the node status panel.

#include <gtest/gtest.h>

#include <string>

#include "door/node_panel.h"
#include "tests/door/screens_harness.h"

namespace wn::test {
namespace {

// One 53-byte node record: status at 0, number at 2, name at 4, city at 29. A number longer than 2
// characters, a name over 25 or a city over 24 would overwrite the next field or lengthen the
// record, and so shift the records after it.
std::string node(char status, const std::string& number, const std::string& name,
                 const std::string& city) {
  std::string r(53, ' ');
  r[0] = status;
  r.replace(2, number.size(), number);
  r.replace(4, name.size(), name);
  r.replace(29, city.size(), city);
  return r;
}

class NodePanelTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    door().host.pcb.node_status_file = "NODES.DAT";
  }
  std::string panel() {
    node_status_panel(door());
    return plain(received());
  }
};

TEST_F(NodePanelTest, NodesInUseWithTheirStatus) {
  // Node 4 has a status in use but its number starts with a blank, and it is left out. The last 20
  // bytes are less than a record and add no line, although they begin with a valid status.
  write_file("NODES.DAT",
             node('D', "1 ", "JOHN Q. PUBLIC", "SPRINGFIELD, IL") +
                 node('E', "2 ", "ANN ABLE", "AURORA, CO") +
                 node(' ', "3 ", "OLD NAME", "OLD CITY") + node('E', " 4", "NOT IN USE", "X") +
                 node('P', "5 ", "BOB BAKER", "BOSTON") + node('U', "6 ", "EVE", "EL PASO") +
                 node('O', "7 ", "DAN", "DALLAS") + std::string(20, 'E'));
  // The dash takes several bytes in UTF-8, so the 65 are appended as strings rather than made with
  // a repeated char.
  std::string dashes;
  for (int i = 0; i < 65; ++i) dashes += "─";
  EXPECT_EQ(panel(),
            "\r\n \r\n"
            " Current Node Status\r\n"
            " " +
                dashes +
                "\r\n"
                " [ Node 1 ] Running a Door        John Q. Public - Springfield, Il\r\n"
                " [ Node 2 ] Entering a Message    Ann Able - Aurora, Co\r\n"
                // A waiting node's fields as they are, without the " - ".
                " [ Node 3 ] Waiting for Caller    Old NameOld City\r\n"
                " [ Node 5 ] Logging Onto System   Bob Baker - Boston\r\n"
                " [ Node 6 ] Not Available for Ch  Eve - El Paso\r\n"
                " [ Node 7 ] Logging Onto System   Dan - Dallas\r\n"
                "\r\n");
}

// SetUp names NODES.DAT but nothing writes it, and the scratch directory is new for each test.
TEST_F(NodePanelTest, NoFileNoPanel) { EXPECT_EQ(panel(), ""); }

class PresenceTest : public ScreensTest {
 protected:
  // Sets the page bell and both texts before the call, so anything a test changed in them earlier
  // is overwritten.
  std::string presence(bool page_bell) {
    door().host.door_file.set_page_bell(page_bell);
    DoorConfig& c = door().app.config;
    c.set_sysop_home_text("The SysOp is in, page him now!");  // 30 characters
    c.set_sysop_away_text("Gone fishing");
    sysop_presence(door());
    return plain(received());
  }
  static std::string blocks(const char* block, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += block;
    return s;
  }
};

TEST_F(PresenceTest, HomeTextWhenThePageBellIsOn) {
  // The bars are the text's length plus 6, here 30 + 6 = 36. With its 4 blanks before and 3 after,
  // the text row is 37 wide, as is a bar with its leading blank.
  EXPECT_EQ(presence(true), " " + blocks("▄", 36) + "\r\n" +
                                "    The SysOp is in, page him now!   \r\n" + " " +
                                blocks("▀", 36));
  // The next output goes on on the lower bar's line.
}

TEST_F(PresenceTest, AwayTextOtherwise) {
  // Twelve characters give bars of 18. Unlike the home text, this one ends the lower bar's line.
  EXPECT_EQ(presence(false), " " + blocks("▄", 18) + "\r\n" + "    Gone fishing   \r\n" + " " +
                                 blocks("▀", 18) + "\r\n");
  // Only "-1" in full is on: "-0" is not.
  door().host.door_file.primary[DoorFile::kPageBell + 1] = '0';
  // The two bytes are written directly and sysop_presence is called without presence(), which
  // would set the page bell field again. The texts it stored are still in the configuration.
  door().host.door_file.primary[DoorFile::kPageBell] = '-';
  sysop_presence(door());
  EXPECT_NE(plain(received()).find("Gone fishing"), std::string::npos);
}

}  // namespace
}  // namespace wn::test
