#pragma once
// The caller's Ctrl-S holds what the door queues past the transmit ring:
// send_remote waits until the caller's next key, then everything arrives
// in order. The same whether the driver sleeps the held slices or the
// layer above waits them on the call's clock.

#include <gtest/gtest.h>

#include <string>

#include "serial/serial_context.h"
#include "serial/serial_port.h"
#include "tests/support/memory_line.h"

namespace wn::test {

// `d` is built on `line`, attached.
inline void expect_held_output_waits_for_a_key(MemoryLine& line, SerialContext& d) {
  line.type("\x13");
  byte_waiting(d);
  ASSERT_TRUE(d.port.held);

  // The door queues more than the ring may hold: send_remote has to wait,
  // and the caller's key comes 300 ms on.
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::string(99, static_cast<char>('A' + i % 26)) + "\n";
  text += "<<end>>";
  const int64_t key_at = line.now_ms() + 300;
  line.type_after(300, " ");
  for (size_t at = 0; at < text.size(); at += 200) send_remote(d, text.substr(at, 200));
  drain_output(d);
  EXPECT_EQ(line.sent_by(key_at - 1), "") << "output left while held";
  EXPECT_GE(line.now_ms(), key_at) << "the door did not wait for the key";
  EXPECT_EQ(line.sent(), text);
  EXPECT_EQ(d.port.receive.count, 0);
}

}  // namespace wn::test
