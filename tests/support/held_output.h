#pragma once
// The caller's Ctrl-S holds what the door queues past the transmit ring:
// send_remote waits until the caller's next key, then everything arrives
// in order. The same whether the driver sleeps the held slices or the
// layer above waits them on the call's clock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "serial/serial_context.h"
#include "serial/serial_port.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {

inline void expect_held_output_waits_for_a_key(VirtualCaller& caller, SerialContext& d) {
  using namespace std::chrono_literals;
  caller.send("\x13");
  byte_waiting(d);
  ASSERT_TRUE(d.port.held);

  // The door queues more than the ring may hold: send_remote has to wait.
  std::atomic<bool> done{false};
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::string(99, static_cast<char>('A' + i % 26)) + "\n";
  text += "<<end>>";
  std::thread door([&] {
    for (size_t at = 0; at < text.size(); at += 200) send_remote(d, text.substr(at, 200));
    drain_output(d);
    done = true;
  });
  EXPECT_EQ(caller.read_available(300ms), "");
  EXPECT_FALSE(done);
  caller.send(" ");
  std::string got = caller.read_until("<<end>>");
  door.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(got, text);
  EXPECT_EQ(d.port.receive.count, 0);
}

}  // namespace wn::test
