// The line seam's contract: one script of the door's sends, the caller's
// keys, waits, a hang-up, a close and an open again, run on the in-memory
// line and on the real line over a socket pair, bare and under each of the
// line's filters. Both lines must give the same bytes and the same events,
// so a test on the in-memory line shows what a real caller would get.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/line_choice.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "serial/charset_probe.h"
#include "serial/filtered_line.h"
#include "tests/support/memory_line.h"

namespace wn {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// The caller's end of a line under test, and the line the door has.
class CallerEnd {
 public:
  virtual ~CallerEnd() = default;
  virtual platform::LinePort& line() = 0;
  virtual LineChoice choice() const = 0;
  virtual void type(std::string_view bytes) = 0;
  // What the door has sent since the last look; on a real line, what came
  // until `expected` bytes had (or a generous time passed).
  virtual std::string received(size_t expected) = 0;
  virtual void hang_up() = 0;
};

class MemoryEnd final : public CallerEnd {
 public:
  MemoryEnd() {
    platform::DosDateTime t;
    t.year = 1992, t.month = 6, t.day = 17, t.hour = 12;
    clock_.set(t);
    line_.run_on(clock_);
  }
  platform::LinePort& line() override { return line_; }
  LineChoice choice() const override {
    LineChoice c;
    c.name = "memory";
    return c;
  }
  void type(std::string_view bytes) override { line_.type(bytes); }
  std::string received(size_t) override { return line_.take_sent(); }
  void hang_up() override { line_.hang_up(); }

 private:
  platform::Clock clock_;
  test::MemoryLine line_;
};

class SocketEnd final : public CallerEnd {
 public:
  SocketEnd() {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    caller_ = sv[0];
    door_ = sv[1];
  }
  ~SocketEnd() override {
    line_.close();
    if (caller_ >= 0) ::close(caller_);
    ::close(door_);
  }
  platform::LinePort& line() override { return line_; }
  LineChoice choice() const override {
    LineChoice c;
    c.kind = LineChoice::Kind::descriptor;
    c.name = "fd:" + std::to_string(door_);
    c.fd = door_;
    return c;
  }
  void type(std::string_view bytes) override {
    ASSERT_EQ(::send(caller_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  std::string received(size_t expected) override {
    std::string got;
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         got.size() < expected && std::chrono::steady_clock::now() < deadline;) {
      pollfd p{caller_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[256];
      const ssize_t n = ::recv(caller_, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void hang_up() override {
    ::close(caller_);
    caller_ = -1;
  }

 private:
  int caller_ = -1;
  int door_ = -1;
  platform::Line line_;
};

// What the script expects under each filter; the bare line passes bytes.
struct Filter {
  const char* name;
  bool filtered;
  bool telnet;
  CallerCharset charset;
  std::string offers;   // sent at open
  std::string sent;     // "hi", 255 and 130 (é) on the wire
  std::string typed;    // the caller's "a", Enter with its NUL, "b", é
  std::string keys;     // what the door reads of it
  bool hung_at_reopen;  // the open's own output finds the caller gone
};

const Filter kFilters[] = {
    {"bare", false, false, CallerCharset::cp437, ""s, "hi\xff\x82"s, "a\r\0b\x82"s, "a\r\0b\x82"s,
     false},
    {"cp437", true, false, CallerCharset::cp437, ""s, "hi\xff\x82"s, "a\r\0b\x82"s, "a\rb\x82"s,
     false},
    {"utf8", true, false, CallerCharset::utf8, ""s, "hi\xc2\xa0\xc3\xa9"s, "a\r\0b\xc3\xa9"s,
     "a\rb\x82"s, false},
    {"telnet", true, true, CallerCharset::cp437, "\xff\xfb\x01\xff\xfb\x03"s, "hi\xff\xff\x82"s,
     "\xff\xfd\x01\xff\xfd\x03"
     "a\r\0b\x82"s,
     "a\rb\x82"s, true},
    {"telnet utf8", true, true, CallerCharset::utf8, "\xff\xfb\x01\xff\xfb\x03"s,
     "hi\xc2\xa0\xc3\xa9"s,
     "\xff\xfd\x01\xff\xfd\x03"
     "a\r\0b\xc3\xa9"s,
     "a\rb\x82"s, true},
};

// The door reads until it has `count` keys or the line hangs up.
std::string read_keys(platform::LinePort& line, size_t count) {
  std::string keys;
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       keys.size() < count && !line.hung_up() && std::chrono::steady_clock::now() < deadline;) {
    line.wait(100, false, /*want_input=*/true);
    uint8_t buf[64];
    keys.append(reinterpret_cast<const char*>(buf), line.read(buf, sizeof buf));
  }
  return keys;
}

void run_script(CallerEnd& end, const Filter& f) {
  std::unique_ptr<FilteredLine> filters;
  if (f.filtered) filters = std::make_unique<FilteredLine>(end.line());
  platform::LinePort& line = filters ? *filters : end.line();
  LineChoice choice = end.choice();
  choice.telnet = f.telnet;
  choice.charset = f.charset;

  ASSERT_EQ(line.open(choice), 0);
  EXPECT_TRUE(line.is_open());
  EXPECT_TRUE(line.carrier());
  EXPECT_FALSE(line.hung_up());
  EXPECT_EQ(end.received(f.offers.size()), f.offers);

  // The door's bytes, and the caller's keys (the typed strings carry NULs).
  const std::string out = "hi\xff\x82"s;
  EXPECT_EQ(line.write(reinterpret_cast<const uint8_t*>(out.data()), out.size()), out.size());
  EXPECT_EQ(end.received(f.sent.size()), f.sent);
  end.type(f.typed);
  EXPECT_EQ(read_keys(line, f.keys.size()), f.keys);
  // Nothing answered the caller's bytes: the next byte out is the next one.
  EXPECT_EQ(line.write(reinterpret_cast<const uint8_t*>("!"), 1), 1u);
  EXPECT_EQ(end.received(1), "!");

  // A wait with nothing typed gives up at its time and nothing is read.
  line.wait(20, false, /*want_input=*/true);
  uint8_t buf[8];
  EXPECT_EQ(line.read(buf, sizeof buf), 0u);
  EXPECT_TRUE(line.carrier());

  // What the caller typed before hanging up is still read; then the line
  // is dead: no carrier, and output is lost but counts as taken.
  end.type("z");
  end.hang_up();
  EXPECT_EQ(read_keys(line, 2), "z");
  EXPECT_TRUE(line.hung_up());
  EXPECT_FALSE(line.carrier());
  EXPECT_EQ(line.write(reinterpret_cast<const uint8_t*>("lost"), 4), 4u);
  line.wait(20, true, true);  // a dead line ends a wait by its time only

  // Opened again the line starts afresh and finds the caller gone.
  line.close();
  EXPECT_FALSE(line.is_open());
  ASSERT_EQ(line.open(choice), 0);
  EXPECT_EQ(line.hung_up(), f.hung_at_reopen);
  EXPECT_FALSE(line.carrier());
  EXPECT_TRUE(line.hung_up());
  line.close();
}

TEST(LineContract, MemoryAndRealLinesGiveTheSameBytesAndEvents) {
  for (const Filter& f : kFilters) {
    {
      SCOPED_TRACE(std::string("memory line, ") + f.name);
      MemoryEnd end;
      run_script(end, f);
    }
    {
      SCOPED_TRACE(std::string("socket line, ") + f.name);
      SocketEnd end;
      run_script(end, f);
    }
  }
}

// CALLER_CHARSET=auto asks the terminal as the line opens, on either line:
// the answer is taken out of the keys, what was typed before it is kept,
// and the door's bytes then go out as the answer says.
TEST(LineContract, TheCharsetProbeRunsOnBothLines) {
  MemoryEnd memory;
  SocketEnd socket;
  for (CallerEnd* end : {static_cast<CallerEnd*>(&memory), static_cast<CallerEnd*>(&socket)}) {
    for (const auto& [answer, utf8] :
         {std::pair{"\x1b[5;2R", true}, std::pair{"\x1b[5;3R", false}}) {
      SCOPED_TRACE(std::string(end == &memory ? "memory line, " : "socket line, ") + (answer + 1));
      end->type(std::string("x") + answer);
      FilteredLine line(end->line());
      LineChoice choice = end->choice();
      choice.charset = CallerCharset::automatic;
      ASSERT_EQ(line.open(choice), 0);
      const std::string probe = std::string(kCharsetProbe) + std::string(kCharsetProbeErase);
      EXPECT_EQ(end->received(probe.size()), probe);
      EXPECT_EQ(read_keys(line, 1), "x");
      EXPECT_EQ(line.write(reinterpret_cast<const uint8_t*>("\x82"), 1), 1u);
      EXPECT_EQ(end->received(utf8 ? 2 : 1), utf8 ? "\xc3\xa9" : "\x82");
      line.close();
    }
  }
}

// Lowering DTR on a line without modem lines ends the call on both lines,
// after what the filters still had on the wire.
TEST(LineContract, DtrDownShutsALineWithoutModemLines) {
  MemoryEnd memory;
  SocketEnd socket;
  for (CallerEnd* end : {static_cast<CallerEnd*>(&memory), static_cast<CallerEnd*>(&socket)}) {
    FilteredLine line(end->line());
    LineChoice choice = end->choice();
    choice.telnet = true;
    ASSERT_EQ(line.open(choice), 0);
    line.set_dtr(false);
    EXPECT_TRUE(line.hung_up());
    EXPECT_FALSE(line.carrier());
    EXPECT_EQ(end->received(6), "\xff\xfb\x01\xff\xfb\x03");
  }
}

}  // namespace
}  // namespace wn
