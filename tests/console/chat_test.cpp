#include "console/chat.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "serial/serial_port.h"
#include "tests/support/virtual_caller.h"
#include "tests/terminal/input_harness.h"

namespace wn::test {
namespace {

// The row of the local screen whose text starts with `prefix`, or 0.
int row_starting(Door& d, const std::string& prefix) {
  for (int r = 1; r <= 23; ++r)
    if (d.screen.row_text(r).rfind(prefix, 0) == 0) return r;
  return 0;
}

using ChatTest = InputTest;

TEST_F(ChatTest, LongLinesWrapBeforeColumn79AndAfterABlankBeyond68) {
  Door& d = door();
  d.out.key_stash = std::string(78, 'x') + "y" + std::string(67, 'a') + " w\x1b";
  sysop_chat(d);
  int r = row_starting(d, std::string(78, 'x'));
  ASSERT_NE(r, 0);
  EXPECT_EQ(d.screen.row_trimmed(r), std::string(78, 'x'));
  EXPECT_EQ(d.screen.row_trimmed(r + 1), "y" + std::string(67, 'a'));
  EXPECT_EQ(d.screen.row_trimmed(r + 2), "w");
  EXPECT_FALSE(d.in.chat_active);
  EXPECT_NE(caller_log().find("Sysop CHAT active at 12:00"), std::string::npos);
  EXPECT_NE(caller_log().find("Sysop CHAT ended at 12:00"), std::string::npos);
}

TEST_F(ChatTest, BackspaceErasesAndTheEndOfTheCallEndsIt) {
  Door& d = door();
  d.out.key_stash = "ab\b";
  d.host.door_file.set_display(false);
  // No ESC: the chat ends only because the call does, once the keys are used up.
  d.host.call_ending = true;
  sysop_chat(d);
  EXPECT_TRUE(d.host.door_file.display());  // the chat is always shown locally
  const std::string out = sent();
  EXPECT_NE(out.find("ab\b \b"), std::string::npos);
  // The end-of-call code is no key to show: no "π" on either screen.
  EXPECT_EQ(out.find('\xe3'), std::string::npos) << out;
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(d.screen.row_text(r).find('\xe3'), std::string::npos);
  EXPECT_FALSE(d.in.chat_active);
}

// The caller on a socket and the sysop's keyboard on another, typed from a
// second thread once the other side's keys have been seen.
class ChatBothWaysTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Door& d = door();
    caller_.attach(d);
    d.host.local_connection = false;
    d.host.graphics_on = true;
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, keyboard_), 0);
    d.keyboard.attach(keyboard_[0]);
  }
  void TearDown() override {
    InputTest::TearDown();
    close(keyboard_[0]);
    close(keyboard_[1]);
  }
  void sysop_types(std::string_view keys) {
    ASSERT_EQ(write(keyboard_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  VirtualCaller caller_;
  int keyboard_[2] = {-1, -1};
};

TEST_F(ChatBothWaysTest, CallerInWhiteSysopInGreenOnlyTheSysopsEscEnds) {
  Door& d = door();
  std::thread other_side([&] {
    bool ok = caller_.read_until("CHAT active").ends_with("CHAT active");
    // The caller's ESC is ignored.
    ok = ok && caller_.send("hi\x1b");
    ok = ok && caller_.read_until("\x1b[0;1;37mi").ends_with("i");
    if (ok) sysop_types("ok");
    ok = ok && caller_.read_until("\x1b[0;1;32mk").ends_with("k");
    if (ok)
      sysop_types("\x1b");
    else
      caller_.hang_up();  // ends the chat rather than leave it waiting
    EXPECT_TRUE(ok) << caller_.transcript();
  });
  sysop_chat(d);
  other_side.join();
  EXPECT_FALSE(d.in.chat_active);
  EXPECT_FALSE(d.host.call_ending);
  int r = row_starting(d, "hiok");
  ASSERT_NE(r, 0);
  EXPECT_EQ(d.screen.cell(1, r).attr & 0x0F, 0x0F);  // caller: white
  EXPECT_EQ(d.screen.cell(3, r).attr & 0x0F, 0x0A);  // sysop: green
  drain_output(d);
  EXPECT_NE(caller_.read_until("CHAT ended").find("CHAT ended"), std::string::npos);
  // The local-only line never reaches the caller.
  EXPECT_EQ(caller_.transcript().find("Press (ESC)"), std::string::npos);
}

}  // namespace
}  // namespace wn::test
