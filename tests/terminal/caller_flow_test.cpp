// The caller's Ctrl-S and Ctrl-K as the call takes them from the serial
// driver: a hold waits on the call's clock; an abort drops the output not
// yet sent, the keys before it and the keys the door stashed.

#include <gtest/gtest.h>

#include <string>

#include "door/door.h"
#include "serial/serial_port.h"
#include "tests/support/held_output.h"
#include "tests/support/memory_line.h"
#include "util/dates.h"

namespace wn {
namespace {

using test::MemoryLine;

TEST(CallerFlow, HeldOutputWaitsInSendRemoteUntilTheCallerTypes) {
  MemoryLine line;
  Door d(line);
  line.attach(d);
  // Time left and no keyboard time-out: only the caller's key ends the hold.
  d.host.door_file.set_minutes_allowed(60);
  d.host.door_file.set_logon_minute(minutes_since_midnight(d.clock));
  test::expect_held_output_waits_for_a_key(line, d);
}

TEST(CallerFlow, CtrlKEmptiesBothRingsAndKeepsWhatFollows) {
  MemoryLine line;
  Door d(line);
  line.attach(d);
  line.stop_reading();
  // Output queued until the line stops taking it (the caller is not reading).
  std::string chunk(255, 'o');
  for (int i = 0; i < 10000 && d.port.transmit.count < 1000; ++i) {
    send_remote(d, chunk);
    byte_waiting(d);
  }
  ASSERT_GE(d.port.transmit.count, 1000);
  d.out.key_stash = "YN";

  line.type(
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
