// The serial driver over a socket pair: the caller's flow control and
// Ctrl-K, the receive ring's rules, the port tables, carrier and back-pressure.

#include <gtest/gtest.h>

#include "tests/support/env_setting.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "serial/serial_port.h"
#include "tests/support/held_output.h"
#include "tests/support/layer_contexts.h"
#include "tests/support/virtual_caller.h"
#include "util/dates.h"

namespace wn {
namespace {

using namespace std::chrono_literals;
using test::VirtualCaller;

using test::EnvSetting;
using Context = test::TestSerialContext;

// Lets the driver take everything the caller has sent so far.
void take_in(SerialContext& d) {
  for (int i = 0; i < 20; ++i) byte_waiting(d);
}

std::string received_by_door(SerialContext& d) {
  std::string s;
  while (d.port.receive.count > 0) s += static_cast<char>(receive_byte(d));
  return s;
}

// Queues output until the line has stopped taking it (the caller is not
// reading), so that bytes stay in the transmit ring.
void fill_line(SerialContext& d) {
  std::string chunk(255, 'o');
  for (int i = 0; i < 10000 && d.port.transmit.count < 1000; ++i) {
    send_remote(d, chunk);
    byte_waiting(d);
  }
  ASSERT_GE(d.port.transmit.count, 1000);
}

TEST(SerialPort, CtrlSHoldsOutputAndTheNextKeyReleasesItUnseen) {
  VirtualCaller caller;
  Context d;
  caller.attach(d);

  caller.send("\x13");
  send_remote(d, "held text");
  EXPECT_FALSE(byte_waiting(d));
  EXPECT_TRUE(d.port.held);
  EXPECT_EQ(caller.read_available(200ms), "");
  EXPECT_EQ(d.port.transmit.count, 9);

  caller.send("x");
  EXPECT_FALSE(byte_waiting(d)) << "the releasing key must not reach the door";
  EXPECT_FALSE(d.port.held);
  EXPECT_EQ(caller.read_until("held text"), "held text");
}

TEST(SerialPort, HeldOutputWaitsInSendRemoteUntilTheCallerTypes) {
  VirtualCaller caller;
  Context d;
  caller.attach(d);
  // No layer above waits the held slices: the driver sleeps through them
  // until the caller's next key. (The call's own wait while held:
  // tests/terminal/caller_flow_test.cpp.)
  test::expect_held_output_waits_for_a_key(caller, d);
}

// The receive step, byte by byte: what is kept and what holds output.
TEST(SerialPort, ReceiveStepRules) {
  struct Case {
    const char* what;
    uint8_t hold_char;
    std::string sent;
    std::string kept;
    bool held;
  };
  const Case cases[] = {
      {"Ctrl-S while sending holds", 19, "\x13", "", true},
      {"the next key releases and is dropped", 19, "\x13x", "", false},
      {"Ctrl-S while waiting is a key", 255, "\x13", "\x13", false},
      {"255 while waiting is no hold", 255, "\xff", "\xff", false},
      {"227 is discarded", 19,
       "a\xe3"
       "b",
       "ab", false},
      {"ordinary bytes are kept in order", 19, "Hello\r", "Hello\r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualCaller caller;
    Context d;
    caller.attach(d);
    d.port.hold_char = c.hold_char;
    caller.send(c.sent);
    take_in(d);
    EXPECT_EQ(d.port.held, c.held);
    EXPECT_EQ(received_by_door(d), c.kept);
  }
}

// The layer above drops the output and what came before the Ctrl-K
// (tests/terminal/caller_flow_test.cpp); the driver hands it up, once, and
// keeps no byte for it.
TEST(SerialPort, CtrlKIsHandedUpAndNotKept) {
  VirtualCaller caller;
  Context d;
  caller.attach(d);
  caller.send(
      "ab\x0b"
      "cd");
  take_in(d);
  EXPECT_EQ(d.caller_aborts, 1);
  EXPECT_EQ(received_by_door(d), "abcd");
}

// The ring takes 3000 bytes; what the caller typed beyond them waits in the
// line's own buffer and comes in, in order, as the door makes room.
TEST(SerialPort, FullReceiveRingLeavesFurtherBytesInTheLine) {
  for (bool via_bios : {false, true}) {
    SCOPED_TRACE(via_bios ? "polled path" : "ring-buffer driver");
    VirtualCaller caller;
    Context d;
    caller.attach(d, via_bios);
    std::string sent;
    for (int i = 0; i < 3100; ++i) sent += static_cast<char>('a' + i % 26);
    caller.send(sent + "\r");
    for (int i = 0; i < 4000; ++i) byte_waiting(d);
    EXPECT_EQ(d.port.receive.count, 3000);
    std::string got;
    while (byte_waiting(d)) got += static_cast<char>(receive_byte(d));
    EXPECT_EQ(got, sent + "\r");
  }
}

TEST(SerialPort, SevenBitMaskingOnTheDriverPathOnly) {
  for (bool via_bios : {false, true}) {
    SCOPED_TRACE(via_bios ? "polled path" : "ring-buffer driver");
    VirtualCaller caller;
    Context d;
    caller.attach(d, via_bios);
    d.host.seven_bit = true;
    caller.send("\xc1");
    ASSERT_TRUE(byte_waiting(d));
    EXPECT_EQ(receive_byte(d), via_bios ? 0xC1 : 0x41);
  }
}

TEST(SerialPort, PolledPathHasNoHoldCharacterAndNoCtrlK) {
  VirtualCaller caller;
  Context d;
  caller.attach(d, /*via_bios=*/true);
  caller.send("\x13\x0b");
  take_in(d);
  send_remote(d, "still flowing");
  EXPECT_EQ(caller.read_until("still flowing"), "still flowing");
  EXPECT_EQ(d.caller_aborts, 0);
  EXPECT_EQ(received_by_door(d), "\x13\x0b");
}

// A batch on the polled path holds what is sent until the batch ends (the
// outermost, when they nest), 2400 bytes have gathered, or the door waits;
// the caller then gets it all, in order.
TEST(SerialPort, PolledBatchLeavesAtItsEndWhenFullOrBeforeAWait) {
  VirtualCaller caller;
  Context d;
  caller.attach(d, /*via_bios=*/true);
  begin_output_batch(d);
  send_remote(d, "one ");
  begin_output_batch(d);
  send_remote(d, "two ");
  end_output_batch(d);
  EXPECT_EQ(caller.read_available(50ms), "");
  release_time_slice(d);
  EXPECT_EQ(caller.read_until("one two "), "one two ");

  const std::string piece(255, 'x');
  for (int i = 0; i < 9; ++i) send_remote(d, piece);
  EXPECT_EQ(caller.read_available(50ms), "");
  send_remote(d, piece);  // 2550 bytes gathered
  EXPECT_EQ(caller.read_available(), std::string(2550, 'x'));
  send_remote(d, "tail");
  end_output_batch(d);
  EXPECT_EQ(caller.read_until("tail"), "tail");
  send_remote(d, "alone");  // outside a batch: at once
  EXPECT_EQ(caller.read_until("alone"), "alone");
}

TEST(SerialPort, SelectPortTablesAndOverrides) {
  struct Case {
    int16_t port;
    std::optional<std::string> combase, comirq;
    int16_t port_after;
    uint16_t base, irq;
  };
  const Case cases[] = {
      {1, {}, {}, 1, 1016, 4},      {2, {}, {}, 2, 760, 3},   {4, {}, {}, 4, 744, 3},
      {8, {}, {}, 8, 1000, 5},      {5, {}, {}, 0, 0, 0},      // no table entry
      {5, "1016", {}, 0, 1016, 0},                             // a base but still no IRQ
      {5, "1016", "4", 5, 1016, 4}, {1, "3F8", {}, 1, 38, 4},  // letters are ignored: decimal only
      {1, "none", "0", 1, 1016, 4},                            // no digits, or 0: the table entry
      {1, {}, "9", 0, 1016, 9},      // beyond the first interrupt controller
      {9, {}, {}, 0, 65535, 65535},  // beyond the tables
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("port " + std::to_string(c.port) + " COMBASE=" + c.combase.value_or("-") +
                 " COMIRQ=" + c.comirq.value_or("-"));
    EnvSetting base("COMBASE", c.combase);
    EnvSetting irq("COMIRQ", c.comirq);
    Context d;
    d.host.port_number = c.port;
    d.port.held = true;
    d.port.receive.count = 7;
    select_port(d);
    EXPECT_EQ(d.host.port_number, c.port_after);
    if (c.port_after != 0 || c.base != 0) {
      EXPECT_EQ(d.port.port_base, c.base);
    }
    if (c.port_after != 0 || c.irq != 0) {
      EXPECT_EQ(d.port.port_irq, c.irq);
    }
    EXPECT_FALSE(d.port.held);
    EXPECT_EQ(d.port.receive.count, 0);
  }
}

TEST(SerialPort, NoPortMeansNothingHappens) {
  EnvSetting nocd("NOCD", std::nullopt);
  Context d;
  d.host.local_connection = false;
  open_port(d);  // port_number 0
  send_remote(d, "lost");
  EXPECT_EQ(d.port.transmit.count, 0);
  EXPECT_FALSE(byte_waiting(d));
  EXPECT_EQ(receive_byte(d), 227);
  EXPECT_FALSE(carrier_present(d));
  drain_output(d);
  close_port(d);
}

TEST(SerialPort, HangUpIsCarrierLossUnlessNocd) {
  for (bool nocd : {false, true}) {
    SCOPED_TRACE(nocd ? "NOCD set" : "NOCD unset");
    EnvSetting setting("NOCD", nocd ? std::optional<std::string>("") : std::nullopt);
    VirtualCaller caller;
    Context d;
    caller.attach(d);
    EXPECT_TRUE(carrier_present(d));
    caller.hang_up();
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (carrier_present(d) && !nocd && std::chrono::steady_clock::now() < deadline) {
      byte_waiting(d);
    }
    EXPECT_EQ(carrier_present(d), nocd);
    // receive_byte tests the line itself, whatever NOCD says.
    EXPECT_EQ(receive_byte(d), 227);
  }
}

TEST(SerialPort, HangUpInTheMiddleOfOutputLosesTheRestWithoutWaiting) {
  VirtualCaller caller;
  Context d;
  caller.attach(d);
  fill_line(d);
  caller.hang_up();
  std::string chunk(255, 'x');
  for (int i = 0; i < 4000; ++i) send_remote(d, chunk);  // 1 MB to nobody
  drain_output(d);
  EXPECT_EQ(d.port.transmit.count, 0);
  EXPECT_FALSE(carrier_present(d));
}

// A caller who sends a megabyte while the door sends 200 KB: the door's
// output arrives whole, and none of the caller's bytes is lost, although the
// door takes them only after it has sent everything.
TEST(SerialPort, FloodingCallerLosesNothingAndGetsEverything) {
  for (bool via_bios : {false, true}) {
    SCOPED_TRACE(via_bios ? "polled path" : "ring-buffer driver");
    VirtualCaller caller;
    Context d;
    caller.attach(d, via_bios);
    std::string out;
    for (int i = 0; i < 200'000; ++i) out += static_cast<char>('0' + i % 10);
    out += "<<end>>";

    std::string junk;
    for (int i = 0; i < (1 << 20); ++i) junk += static_cast<char>('a' + i % 26);
    std::string got;
    std::atomic<size_t> flooded{0};
    std::thread flood([&] {
      auto deadline = std::chrono::steady_clock::now() + 60s;
      while (flooded < junk.size() && std::chrono::steady_clock::now() < deadline) {
        ssize_t n =
            ::send(caller.caller_fd(), junk.data() + flooded, junk.size() - flooded, MSG_NOSIGNAL);
        if (n > 0) flooded += static_cast<size_t>(n);
        if (n >= 0) continue;
        // Full: the caller reads what the door sent meanwhile, and waits for room.
        if (got.find("<<end>>") == std::string::npos) {
          got += caller.read_available(10ms, 100ms);
        } else {
          pollfd room{caller.caller_fd(), POLLOUT, 0};
          poll(&room, 1, 100);
        }
      }
      if (got.find("<<end>>") == std::string::npos) got += caller.read_until("<<end>>", 30s);
    });
    for (size_t at = 0; at < out.size(); at += 255) send_remote(d, out.substr(at, 255));
    drain_output(d);
    std::string keys;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (keys.size() < junk.size() && std::chrono::steady_clock::now() < deadline)
      if (byte_waiting(d)) keys += static_cast<char>(receive_byte(d));
    flood.join();
    EXPECT_EQ(flooded, junk.size());
    EXPECT_EQ(got.size(), out.size());
    EXPECT_TRUE(got == out);
    EXPECT_EQ(keys.size(), junk.size());
    EXPECT_TRUE(keys == junk);
  }
}

TEST(SerialPort, CallerWhoStopsReadingCountsAsGoneAfterTheStallLimit) {
  VirtualCaller caller;
  Context d;
  caller.attach(d);
  d.line.set_stall_limit_ms(300);
  std::string chunk(255, 's');
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 8000 && carrier_present(d); ++i) send_remote(d, chunk);
  drain_output(d);
  EXPECT_FALSE(carrier_present(d));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(SerialPort, LowerDtrHangsUpASocket) {
  VirtualCaller caller;
  Context d;
  caller.attach(d);
  send_remote(d, "bye");
  drain_output(d);
  lower_dtr(d);
  EXPECT_TRUE(caller.wait_for_hang_up());
  EXPECT_EQ(caller.transcript(), "bye");
  EXPECT_FALSE(carrier_present(d));
}

TEST(SerialPort, CloseDrainsOnTheDriverAndLeavesThePolledLineAlone) {
  {
    VirtualCaller caller;
    Context d;
    caller.attach(d);
    send_remote(d, "last words");
    close_port(d);
    EXPECT_EQ(caller.read_until("last words"), "last words");
    EXPECT_FALSE(d.line.is_open());
    EXPECT_EQ(d.port.port_base, 65535);
  }
  {
    VirtualCaller caller;
    Context d;
    caller.attach(d, /*via_bios=*/true);
    close_port(d);
    EXPECT_TRUE(d.line.is_open());
    send_remote(d, "still there");
    EXPECT_EQ(caller.read_until("still there"), "still there");
  }
}

TEST(SerialPort, LongOutputArrivesIntactThroughTheRing) {
  VirtualCaller caller;
  Context d;
  caller.attach(d);
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += static_cast<char>(i * 7 % 256);
  text += "\n--end--\n";  // consecutive bytes above always differ by 7
  std::string got;
  std::thread reader([&] { got = caller.read_until("\n--end--\n"); });
  for (size_t at = 0; at < text.size(); at += 255) {
    send_remote(d, text.substr(at, 255));
    EXPECT_LE(d.port.transmit.count, 2700 + 255);
  }
  drain_output(d);
  reader.join();
  EXPECT_TRUE(got == text) << "got " << got.size() << " of " << text.size() << " bytes";
}

}  // namespace
}  // namespace wn
