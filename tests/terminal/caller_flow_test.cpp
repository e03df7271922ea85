// The caller's Ctrl-S and Ctrl-K as the call takes them from the serial
// driver: a hold waits on the call's clock; an abort drops the output not
// yet sent, the keys before it and the keys the door stashed.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "door/door.h"
#include "serial/serial_port.h"
#include "tests/support/held_output.h"
#include "tests/support/virtual_caller.h"
#include "util/dates.h"

namespace wn {
namespace {

using namespace std::chrono_literals;
using test::VirtualCaller;

TEST(CallerFlow, HeldOutputWaitsInSendRemoteUntilTheCallerTypes) {
  VirtualCaller caller;
  Door d;
  caller.attach(d);
  // Time left and no keyboard time-out: only the caller's key ends the hold.
  d.host.door_file.set_minutes_allowed(60);
  d.host.door_file.set_logon_minute(minutes_since_midnight(d.clock));
  test::expect_held_output_waits_for_a_key(caller, d);
}

TEST(CallerFlow, CtrlKEmptiesBothRingsAndKeepsWhatFollows) {
  VirtualCaller caller;
  Door d;
  caller.attach(d);
  // Output queued until the line stops taking it (the caller is not reading).
  std::string chunk(255, 'o');
  for (int i = 0; i < 10000 && d.port.transmit.count < 1000; ++i) {
    send_remote(d, chunk);
    byte_waiting(d);
  }
  ASSERT_GE(d.port.transmit.count, 1000);
  d.out.key_stash = "YN";

  caller.send(
      "ab\x0b"
      "cd");
  for (int i = 0; i < 20; ++i) byte_waiting(d);
  EXPECT_EQ(d.port.transmit.count, 0);
  EXPECT_EQ(d.out.line_count, 9000);
  EXPECT_EQ(d.out.key_stash, "");
  std::string received;
  while (d.port.receive.count > 0) received += static_cast<char>(receive_byte(d));
  EXPECT_EQ(received, "cd");
}

}  // namespace
}  // namespace wn
