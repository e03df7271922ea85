// The serial driver on an in-memory line: the caller's flow control and
// Ctrl-K, the receive ring's rules, the port tables, carrier and the
// polled path's batches. The driver on real descriptors (back-pressure of
// the system's buffers, a peer that hangs up or stops reading, DTR on a
// socket) is tested in line_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "serial/serial_port.h"
#include "tests/support/env_setting.h"
#include "tests/support/held_output.h"
#include "tests/support/layer_contexts.h"
#include "tests/support/memory_line.h"
#include "util/dates.h"

namespace wn {
namespace {

using test::EnvSetting;
using Context = test::TestSerialContext;

// The driver on port 1 of an in-memory line.
struct OnLine {
  test::MemoryLine line;
  Context d{line};
  explicit OnLine(bool via_bios = false) { line.attach(d, via_bios); }
};

// Lets the driver take everything the caller has sent so far.
void take_in(SerialContext& d) {
  for (int i = 0; i < 20; ++i) byte_waiting(d);
}

std::string received_by_door(SerialContext& d) {
  std::string s;
  while (d.port.receive.count > 0) s += static_cast<char>(receive_byte(d));
  return s;
}

TEST(SerialPort, CtrlSHoldsOutputAndTheNextKeyReleasesItUnseen) {
  OnLine t;
  Context& d = t.d;
  t.line.type("\x13");
  send_remote(d, "held text");
  EXPECT_FALSE(byte_waiting(d));
  EXPECT_TRUE(d.port.held);
  EXPECT_EQ(t.line.take_sent(), "");
  EXPECT_EQ(d.port.transmit.count, 9);

  t.line.type("x");
  EXPECT_FALSE(byte_waiting(d)) << "the releasing key must not reach the door";
  EXPECT_FALSE(d.port.held);
  EXPECT_EQ(t.line.take_sent(), "held text");
}

TEST(SerialPort, HeldOutputWaitsInSendRemoteUntilTheCallerTypes) {
  OnLine t;
  // No layer above waits the held slices: the driver waits on the line
  // through them until the caller's next key. (The call's own wait while
  // held: tests/terminal/caller_flow_test.cpp.)
  test::expect_held_output_waits_for_a_key(t.line, t.d);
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
    OnLine t;
    t.d.port.hold_char = c.hold_char;
    t.line.type(c.sent);
    take_in(t.d);
    EXPECT_EQ(t.d.port.held, c.held);
    EXPECT_EQ(received_by_door(t.d), c.kept);
  }
}

// The layer above drops the output and what came before the Ctrl-K
// (tests/terminal/caller_flow_test.cpp); the driver hands it up, once, and
// keeps no byte for it.
TEST(SerialPort, CtrlKIsHandedUpAndNotKept) {
  OnLine t;
  t.line.type(
      "ab\x0b"
      "cd");
  take_in(t.d);
  EXPECT_EQ(t.d.caller_aborts, 1);
  EXPECT_EQ(received_by_door(t.d), "abcd");
}

// The ring takes 3000 bytes; what the caller typed beyond them waits in the
// line's own buffer and comes in, in order, as the door makes room.
TEST(SerialPort, FullReceiveRingLeavesFurtherBytesInTheLine) {
  for (bool via_bios : {false, true}) {
    SCOPED_TRACE(via_bios ? "polled path" : "ring-buffer driver");
    OnLine t(via_bios);
    Context& d = t.d;
    std::string sent;
    for (int i = 0; i < 3100; ++i) sent += static_cast<char>('a' + i % 26);
    t.line.type(sent + "\r");
    for (int i = 0; i < 4000; ++i) byte_waiting(d);
    EXPECT_EQ(d.port.receive.count, 3000);
    EXPECT_EQ(t.line.unread(), 101u);
    std::string got;
    while (byte_waiting(d)) got += static_cast<char>(receive_byte(d));
    EXPECT_EQ(got, sent + "\r");
  }
}

TEST(SerialPort, SevenBitMaskingOnTheDriverPathOnly) {
  for (bool via_bios : {false, true}) {
    SCOPED_TRACE(via_bios ? "polled path" : "ring-buffer driver");
    OnLine t(via_bios);
    t.d.host.seven_bit = true;
    t.line.type("\xc1");
    ASSERT_TRUE(byte_waiting(t.d));
    EXPECT_EQ(receive_byte(t.d), via_bios ? 0xC1 : 0x41);
  }
}

TEST(SerialPort, PolledPathHasNoHoldCharacterAndNoCtrlK) {
  OnLine t(/*via_bios=*/true);
  t.line.type("\x13\x0b");
  take_in(t.d);
  send_remote(t.d, "still flowing");
  EXPECT_EQ(t.line.take_sent(), "still flowing");
  EXPECT_EQ(t.d.caller_aborts, 0);
  EXPECT_EQ(received_by_door(t.d), "\x13\x0b");
}

// A batch on the polled path holds what is sent until the batch ends (the
// outermost, when they nest), enough has gathered (2400 bytes at first), or
// the door waits; the caller then gets it all, in order.
TEST(SerialPort, PolledBatchLeavesAtItsEndWhenFullOrBeforeAWait) {
  OnLine t(/*via_bios=*/true);
  Context& d = t.d;
  begin_output_batch(d);
  send_remote(d, "one ");
  begin_output_batch(d);
  send_remote(d, "two ");
  end_output_batch(d);
  EXPECT_EQ(t.line.take_sent(), "");
  release_time_slice(d);
  EXPECT_EQ(t.line.take_sent(), "one two ");

  const std::string piece(255, 'x');
  for (int i = 0; i < 9; ++i) send_remote(d, piece);
  EXPECT_EQ(t.line.take_sent(), "");
  send_remote(d, piece);  // 2550 bytes gathered
  EXPECT_EQ(t.line.take_sent(), std::string(2550, 'x'));
  send_remote(d, "tail");
  end_output_batch(d);
  EXPECT_EQ(t.line.take_sent(), "tail");
  send_remote(d, "alone");  // outside a batch: at once
  EXPECT_EQ(t.line.take_sent(), "alone");
}

// A caller who keeps up gets long output in a few large writes; one whose
// line cannot take a batch gets small ones again, so the door never sits
// long in one write away from the caller's keys, nor gathers far ahead of
// the line. The bytes are the same either way, on both paths.
TEST(SerialPort, BatchesGrowWhileTheLineKeepsUp) {
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += static_cast<char>('a' + i % 26);
  for (bool via_bios : {false, true}) {
    SCOPED_TRACE(via_bios ? "polled path" : "ring-buffer driver");
    OnLine t(via_bios);
    Context& d = t.d;
    auto send_all = [&] {
      const OutputBatch batch(d);
      size_t most_gathered = 0;
      for (size_t at = 0; at < text.size(); at += 255) {
        send_remote(d, text.substr(at, 255));
        most_gathered = std::max(most_gathered, d.port.gathered.size());
      }
      return most_gathered;
    };
    send_all();
    drain_output(d);
    EXPECT_TRUE(t.line.take_sent() == text);
    EXPECT_LE(t.line.write_count(), 100'000u / 2400 / 4) << "a line that keeps up";

    t.line.read_in_pieces(4096);
    const size_t writes_before = t.line.write_count();
    send_all();
    // At most twice what the line last took whole, and one ring more.
    EXPECT_LE(send_all(), 2 * 2400u + 3000) << "a slow line's batches stay small";
    drain_output(d);
    EXPECT_TRUE(t.line.take_sent() == text + text);
    EXPECT_GE(t.line.write_count() - writes_before, 2 * 100'000u / 4096);
  }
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
    OnLine t;
    t.d.host.carrier_ignored = nocd;
    EXPECT_TRUE(carrier_present(t.d));
    t.line.hang_up();
    EXPECT_EQ(carrier_present(t.d), nocd);
    // receive_byte tests the line itself, whatever NOCD says.
    EXPECT_EQ(receive_byte(t.d), 227);
  }
}

// On a line with modem lines the carrier is DCD, and DTR is only the
// modem's signal: lowering it hangs nothing up by itself.
TEST(SerialPort, ModemLinesCarrierIsDcdAndDtrIsTheModems) {
  OnLine t;
  t.line.give_modem_lines();
  EXPECT_TRUE(t.line.dtr() && t.line.rts()) << "open_port raises both";
  t.line.set_dcd(false);
  EXPECT_FALSE(carrier_present(t.d));
  EXPECT_EQ(receive_byte(t.d), 227);
  t.line.set_dcd(true);
  EXPECT_TRUE(carrier_present(t.d));
  lower_dtr(t.d);
  EXPECT_FALSE(t.line.dtr());
  EXPECT_TRUE(carrier_present(t.d));
}

// CTS down holds the ring's output until it comes back, unless the host
// says to ignore it.
TEST(SerialPort, CtsHoldsOutputUnlessIgnored) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "CTS ignored" : "CTS obeyed");
    OnLine t;
    t.line.give_modem_lines();
    t.d.host.pcb.ignore_cts = ignore;
    t.line.set_cts(false);
    send_remote(t.d, "flow");
    byte_waiting(t.d);
    EXPECT_EQ(t.line.take_sent(), ignore ? "flow" : "");
    t.line.set_cts(true);
    drain_output(t.d);
    EXPECT_EQ(t.line.take_sent(), ignore ? "" : "flow");
  }
}

TEST(SerialPort, CloseDrainsOnTheDriverAndLeavesThePolledLineAlone) {
  {
    OnLine t;
    send_remote(t.d, "last words");
    close_port(t.d);
    EXPECT_EQ(t.line.sent(), "last words");
    EXPECT_FALSE(t.d.line.is_open());
    EXPECT_EQ(t.d.port.port_base, 65535);
  }
  {
    OnLine t(/*via_bios=*/true);
    close_port(t.d);
    EXPECT_TRUE(t.d.line.is_open());
    send_remote(t.d, "still there");
    EXPECT_EQ(t.line.sent(), "still there");
  }
}

// A caller whose terminal takes 4 KB at a time: the ring runs round many
// times, never holds much more than its high mark, and the text arrives
// whole.
TEST(SerialPort, LongOutputArrivesIntactThroughTheRing) {
  OnLine t;
  t.line.read_in_pieces(4096);
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += static_cast<char>(i * 7 % 256);
  text += "\n--end--\n";  // consecutive bytes above always differ by 7
  int16_t most = 0;
  for (size_t at = 0; at < text.size(); at += 255) {
    send_remote(t.d, text.substr(at, 255));
    EXPECT_LE(t.d.port.transmit.count, 2700 + 255);
    most = std::max(most, t.d.port.transmit.count);
  }
  drain_output(t.d);
  EXPECT_GT(most, 2400) << "the line never held the ring back";
  EXPECT_TRUE(t.line.sent() == text)
      << "got " << t.line.sent().size() << " of " << text.size() << " bytes";
}

}  // namespace
}  // namespace wn
