// The key wait's clock, stepped on the set clock as get_key steps it each
// time no key came: nothing else can end a wait at a chosen second.

#include <optional>

#include "terminal/keys.h"
#include "tests/terminal/input_harness.h"

namespace wn::test {
namespace {

using KeyWaitClockTest = InputTest;

TEST_F(KeyWaitClockTest, TheTimeOutHoldsOffWhileTheSysopChatsAndStrikesAfter) {
  Door& d = door();
  d.host.pcb.keyboard_timeout = 1;
  d.in.chat_active = true;
  KeyWaitClock clock(d);
  const int start = seconds_now();
  while (seconds_now() - start < 600)
    ASSERT_EQ(clock.step(d), std::nullopt) << "at second " << seconds_now() - start;
  EXPECT_FALSE(d.host.call_ending);

  // Once the chat is over the minute runs out from the chat's last restart.
  d.in.chat_active = false;
  const int chat_end = seconds_now();
  std::optional<uint8_t> key;
  while (!key && seconds_now() - chat_end <= 60) key = clock.step(d);
  EXPECT_EQ(key, kKeyCallEnding);
  EXPECT_TRUE(d.host.call_ending);
  EXPECT_NE(caller_log().find("      Keyboard Time Expired!"), std::string::npos);
}

}  // namespace
}  // namespace wn::test
