// The caller's line alone (platform::Line): a wait that has no room for
// input, and a connection back to the host that a close keeps.

#include "platform/line.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "common/line_choice.h"
#include "tests/support/virtual_caller.h"

namespace wn {
namespace {

using namespace std::chrono_literals;
using test::VirtualCaller;

// Input the reader has no room for does not end a wait that does not want
// it (the driver with a full ring), so such a wait sleeps, not spins; a
// hang-up still ends it.
TEST(Line, AWaitWithoutRoomForInputSleepsThroughIt) {
  VirtualCaller caller;
  platform::Line line;
  ASSERT_EQ(line.open(parse_line_choice(caller.comdev(), 1)), 0);
  caller.send("typed ahead");
  auto waited = [&](bool want_input) {
    const auto start = std::chrono::steady_clock::now();
    line.wait(300, false, want_input);
    return std::chrono::steady_clock::now() - start;
  };
  EXPECT_LT(waited(true), 300ms);
  EXPECT_GE(waited(false), 300ms);
  caller.hang_up();
  EXPECT_LT(waited(false), 300ms);
  line.close();
}

// The port is closed around an external program; a connection the door
// made back to the host must not end the call then.
TEST(Line, ConnectionBackToTheHostOutlivesAClose) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), len), 0);
  ASSERT_EQ(listen(listener, 2), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const auto choice =
      wn::parse_line_choice("tcp:127.0.0.1:" + std::to_string(ntohs(a.sin_port)), 1);

  platform::Line line;
  ASSERT_EQ(line.open(choice), 0);
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10'000), 1);
  int host = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(host, 0);
  line.close();
  ASSERT_EQ(line.open(choice), 0);
  EXPECT_EQ(poll(&p, 1, 300), 0);  // no second call
  EXPECT_EQ(line.write(reinterpret_cast<const uint8_t*>("hi"), 2), 2u);
  char buf[4] = {};
  pollfd h{host, POLLIN, 0};
  ASSERT_EQ(poll(&h, 1, 10'000), 1);
  EXPECT_EQ(read(host, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "hi");
  close(host);
  close(listener);
}

}  // namespace
}  // namespace wn
