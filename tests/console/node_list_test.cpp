/*
 * Checks the list of nodes and the watch for chat requests, both fed from one node status file of
 * fixed-size records. The fixture writes five records and makes the door node 3, the node that the
 * record of node 5 asks to chat. The list is read from the text sent; the watch also depends on
 * the door's chat_watch flag and the time of its last look.
 */
#include "console/node_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "console/chat_requests.h"
#include "tests/e2e/screens_call.h"
#include "tests/terminal/input_harness.h"

namespace wn::test {
namespace {

// A 53-byte node record: status, node number, name, city.
std::string node(std::string_view status, std::string_view number, std::string_view name,
                 std::string_view city) {
  // Status takes columns 0-1, number 2-3, name 4-28 and city 29-52. Each value overwrites as many
  // blanks as it is long, so it must fit its field or it shifts or damages the next.
  std::string r(53, ' ');
  r.replace(0, status.size(), status);
  r.replace(2, number.size(), number);
  r.replace(4, name.size(), name);
  r.replace(29, city.size(), city);
  return r;
}

class NodesTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Door& d = door();
    d.host.pcb.node_status_file = (dir_ / "NODES").string();
    // Records are told apart by position, so the unused slot 2 must still be written in full. Slot
    // 4 has a number but a blank status: it is listed, as having no caller.
    std::ofstream(d.host.pcb.node_status_file, std::ios::binary)
        << node("A ", "1 ", "ANN ARBOR", "BOSTON") << node(" ", "  ", "", "")  // slot 2 unused
        << node("Z ", "3 ", "SYSOP", "") << node(" ", "4 ", "", "")
        << node("R3", "5 ", "JANE DOE", "PARIS");
    d.host.pcb.multi_node = true;
    d.host.pcb.node_text = "3";
    d.host.pcb.chat_check_seconds = 30;
  }
};

TEST_F(NodesTest, ListShowsEveryUsedSlotWithTheConsolesTexts) {
  Door& d = door();
  node_list(d);
  const std::string text = plain(sent());
  EXPECT_NE(text.find("Node          Status                     Caller"), std::string::npos);
  EXPECT_NE(text.find(" 1     Available for Chat      ANN ARBOR - BOSTON"), std::string::npos)
      << text;
  // Without a city the dash is left out too.
  EXPECT_NE(text.find(" 3     Chatting with node      SYSOP\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 4     No caller online        \r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 5     Chat Request Sent       JANE DOE - PARIS"), std::string::npos)
      << text;
  EXPECT_EQ(text.find(" 2     "), std::string::npos);
}

TEST_F(NodesTest, ChatRequestIsShownOnceAndTheFileReadAtTheInterval) {
  Door& d = door();
  // Only multi-node systems watch.
  d.host.pcb.multi_node = false;
  watch_chat_requests(d);
  EXPECT_EQ(sent(), "");
  d.host.pcb.multi_node = true;

  watch_chat_requests(d);
  std::string text = plain(sent());
  EXPECT_NE(text.find("(JANE DOE) on node (5) wants to CHAT with you!\a"), std::string::npos)
      << text;
  // The notice switches the watch off, which is what keeps the next call silent whatever the clock
  // says.
  EXPECT_FALSE(d.console.chat_watch);
  EXPECT_EQ(d.out.line_count, kLineAborted);

  set_time(12, 5, 0);
  watch_chat_requests(d);
  EXPECT_EQ(sent(), "");  // never again in this call

  // Within the interval of the last look the file is not read at all.
  d.console.chat_watch = true;
  // Last look at 12:00:20 with an interval of 30 seconds: at 12:00:49 only 29 have passed and
  // nothing is read, at 12:00:50 the full 30 have and the request is found again.
  set_time(12, 0, 20);
  d.console.last_request_check = seconds_now();
  set_time(12, 0, 49);
  watch_chat_requests(d);
  EXPECT_EQ(sent(), "");
  set_time(12, 0, 50);
  watch_chat_requests(d);
  EXPECT_NE(sent().find("wants to CHAT"), std::string::npos);
}

}  // namespace
}  // namespace wn::test
