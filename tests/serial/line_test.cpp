// The serial driver on a real line: a pty named by path, a telnet line
// under back-pressure, the settings it finds and puts back, a COMDEV that
// names nothing, and a socket's peer that floods, stops reading or hangs up
// in the middle of output. The line alone is tested in tests/platform; the
// driver's own rules on an in-memory line in serial_port_test.cpp.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <poll.h>
#include <thread>

#include "common/line_choice.h"
#include "platform/line.h"
#include "serial/serial_port.h"
#include "tests/support/layer_contexts.h"
#include "tests/support/virtual_caller.h"

namespace wn {
namespace {

using namespace std::chrono_literals;
using test::TestSerialContext;
using test::VirtualCaller;
using Context = TestSerialContext;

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

TEST(Line, PtyNamedByPathWorksLikeASocket) {
  VirtualCaller caller(VirtualCaller::Kind::pty);
  ASSERT_EQ(caller.comdev().rfind("/dev/pts/", 0), 0u) << caller.comdev();
  TestSerialContext d;
  caller.attach(d);  // opens the pty by its path
  EXPECT_TRUE(carrier_present(d));

  // Bytes pass untouched both ways: no line-end translation, no echo, and
  // Ctrl-S, Ctrl-C and Ctrl-K reach the driver rather than the tty.
  send_remote(d, "line\n\x03\x13");
  drain_output(d);
  EXPECT_EQ(caller.read_until("\x13"), "line\n\x03\x13");
  caller.send("a\r\n\x03");
  while (d.port.receive.count < 4 && byte_waiting(d)) {
  }
  for (char c : std::string("a\r\n\x03")) EXPECT_EQ(receive_byte(d), static_cast<uint8_t>(c));
  caller.send("\x13");
  send_remote(d, "held");
  byte_waiting(d);
  EXPECT_TRUE(d.port.held);
  EXPECT_EQ(caller.read_available(200ms), "");

  caller.hang_up();
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (carrier_present(d) && std::chrono::steady_clock::now() < deadline) byte_waiting(d);
  EXPECT_FALSE(carrier_present(d));
  EXPECT_EQ(receive_byte(d), 227);
  drain_output(d);  // returns: output to a dead line is lost
  EXPECT_EQ(d.port.transmit.count, 0);
}

// A telnet line whose caller reads slowly: the door's bytes arrive whole
// and in order behind the offers, every 255 doubled, and the caller's keys
// come through with the commands taken out.
TEST(Line, TelnetLineUnderBackPressure) {
  VirtualCaller caller;
  const int small = 4096;
  setsockopt(caller.door_fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(caller.caller_fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  platform::Line line;
  TestSerialContext d(line);
  d.host.port_number = 1;
  d.host.local_mode = d.host.local_connection = false;
  ASSERT_EQ(
      d.filtered_line.open(parse_line_choice("telnet:" + std::to_string(caller.door_fd()), 1)), 0);
  open_port(d);

  std::string sent, want = "\xff\xfb\x01\xff\xfb\x03";
  for (int i = 0; i < 300 * 255; ++i) {
    sent += static_cast<char>(i % 256);
    want += static_cast<char>(i % 256);
    if (i % 256 == 255) want += '\xff';
  }
  want += "END";
  std::string got;
  std::thread reader([&] {
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         got.size() < want.size() && std::chrono::steady_clock::now() < deadline;) {
      got += caller.read_available(20ms, 200ms);
      std::this_thread::sleep_for(2ms);  // slower than the door
    }
  });
  for (size_t at = 0; at < sent.size(); at += 255)
    send_remote(d, std::string_view(sent).substr(at, 255));
  send_remote(d, "END");
  drain_output(d);
  reader.join();
  EXPECT_TRUE(got == want) << got.size() << " of " << want.size() << " bytes";

  caller.send(std::string("\xff\xfd\x01y\r\0", 7));
  std::string keys;
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       keys.size() < 2 && std::chrono::steady_clock::now() < deadline;) {
    if (byte_waiting(d)) keys += static_cast<char>(receive_byte(d));
  }
  EXPECT_EQ(keys, "y\r");
}

TEST(Line, TtySettingsArePutBackAtCloseWithoutHangUpOnClose) {
  VirtualCaller caller(VirtualCaller::Kind::pty);
  termios cooked{};
  ASSERT_EQ(tcgetattr(caller.door_fd(), &cooked), 0);
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cooked.c_iflag |= IXON | ICRNL;
  cooked.c_oflag |= OPOST;
  cooked.c_cflag |= HUPCL;
  ASSERT_EQ(tcsetattr(caller.door_fd(), TCSANOW, &cooked), 0);
  ASSERT_EQ(tcgetattr(caller.door_fd(), &cooked), 0);
  ASSERT_NE(cooked.c_cflag & HUPCL, 0u);
  speed_t speed = cfgetospeed(&cooked);

  TestSerialContext d;
  caller.attach(d);
  termios raw{};
  ASSERT_EQ(tcgetattr(caller.door_fd(), &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(cfgetospeed(&raw), speed) << "the speed is left as found";
  EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB), cooked.c_cflag & (CSIZE | PARENB));

  close_port(d);
  termios after{};
  ASSERT_EQ(tcgetattr(caller.door_fd(), &after), 0);
  EXPECT_EQ(after.c_lflag, cooked.c_lflag);
  EXPECT_EQ(after.c_iflag, cooked.c_iflag);
  EXPECT_EQ(after.c_oflag, cooked.c_oflag);
  // Except that the door's last close keeps DTR up: the caller goes back
  // to the host, not off the line.
  EXPECT_EQ(after.c_cflag, cooked.c_cflag & ~static_cast<tcflag_t>(HUPCL));
}

TEST(Line, InheritedDescriptorKeepsItsFlagsAndStaysOpen) {
  VirtualCaller caller;
  int flags = fcntl(caller.door_fd(), F_GETFL);
  {
    TestSerialContext d;
    caller.attach(d);
    EXPECT_NE(fcntl(caller.door_fd(), F_GETFL) & O_NONBLOCK, 0);
    close_port(d);
    // The host's descriptor: put back as found, not closed.
    EXPECT_EQ(fcntl(caller.door_fd(), F_GETFL), flags);
    setenv("COMDEV", caller.comdev().c_str(), 1);
    open_port(d);  // as after an external program
    unsetenv("COMDEV");
    ASSERT_TRUE(d.line.is_open());
    send_remote(d, "again");
    drain_output(d);
  }
  EXPECT_EQ(caller.read_until("again"), "again");
}

// A COMDEV that cannot be opened is a fatal stop that names it (as the
// error record shows it: tests/session/lower_layer_stops_test.cpp).
TEST(Line, UnopenableComdevIsAFatalStopNamingIt) {
  struct Case {
    const char* comdev;
    uint16_t code;
  };
  const Case cases[] = {{"fd:99", 6}, {"/dev/wallnote-no-such-tty", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comdev);
    setenv("COMDEV", c.comdev, 1);
    TestSerialContext d;
    d.host.local_connection = false;
    d.host.serial_via_bios = false;
    d.host.port_number = 1;
    const test::FatalStop stop = test::fatal_stop_of([&] { open_port(d); });
    EXPECT_EQ(stop.message, "Error: [$5W$] Can't open: $3$");
    EXPECT_EQ(stop.params.p3, c.comdev);
    EXPECT_EQ(stop.params.p5w, c.code);
  }
  unsetenv("COMDEV");
}

TEST(Line, LocalCallerNeedsNoLine) {
  setenv("COMDEV", "/dev/wallnote-no-such-tty", 1);
  TestSerialContext d;
  d.host.port_number = 1;
  d.host.local_mode = true;
  open_port(d);  // no stop: nothing would use the line
  EXPECT_FALSE(d.line.is_open());
  EXPECT_EQ(d.host.port_number, 1);
  unsetenv("COMDEV");
}

// COMDEV=stdio: standard input and output are the caller's line. Here both
// are one socket, as when a host hands the door its connection that way;
// gtest's own output is away while they are.
TEST(Line, StdioIsTheCallersLine) {
  VirtualCaller caller;
  int flags = fcntl(caller.door_fd(), F_GETFL);
  int saved_in = dup(0), saved_out = dup(1);
  dup2(caller.door_fd(), 0);
  dup2(caller.door_fd(), 1);

  setenv("COMDEV", "stdio", 1);
  std::string got_by_door;
  int flags_after = -1;
  {
    TestSerialContext d;
    d.host.local_connection = false;
    d.host.serial_via_bios = false;
    d.host.port_number = 1;
    open_port(d);
    send_remote(d, "over stdio");
    caller.send("ok");
    for (int i = 0; i < 50 && d.port.receive.count < 2; ++i) {
      byte_waiting(d);
      d.line.wait(10, false, true);
    }
    while (d.port.receive.count > 0) got_by_door += static_cast<char>(receive_byte(d));
    close_port(d);
    flags_after = fcntl(0, F_GETFL);
  }
  unsetenv("COMDEV");

  dup2(saved_in, 0);
  dup2(saved_out, 1);
  close(saved_in);
  close(saved_out);
  EXPECT_EQ(caller.read_until("over stdio"), "over stdio");
  EXPECT_EQ(got_by_door, "ok");
  EXPECT_EQ(flags_after, flags) << "the shared descriptor's flags are put back";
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
  platform::Line line;
  Context d(line);
  caller.attach(d);
  d.filtered_line.set_stall_limit_ms(300);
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

}  // namespace
}  // namespace wn
