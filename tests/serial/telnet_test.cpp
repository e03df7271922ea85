// Telnet on the caller's line: what a client's bytes leave as keys, how the
// door answers its negotiation, and the door's bytes on the wire.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/telnet.h"

namespace wn {
namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// Feeds the pieces one read at a time; the keys, and the wire taken away.
std::string feed(Telnet& t, const std::vector<std::string>& pieces, std::string* wire = nullptr) {
  std::string keys;
  for (const std::string& p : pieces)
    t.receive(reinterpret_cast<const uint8_t*>(p.data()), p.size(), keys);
  if (wire) *wire = t.wire();
  t.wire().clear();
  return keys;
}

TEST(Telnet, OffersThenTakesAClientsOpeningWithoutAKeyLeft) {
  Telnet t;
  t.offer();
  EXPECT_EQ(t.wire(), bytes({255, 251, 1, 255, 251, 3}));  // WILL ECHO, WILL SGA
  t.wire().clear();
  EXPECT_FALSE(t.settled());
  // What a client sends on connecting and in answer: DO/WILL encryption,
  // DO SGA, WILL terminal type, window size (sub-negotiation), DO ECHO.
  std::string wire;
  std::string keys =
      feed(t,
           {bytes({255, 253, 38, 255, 251, 38, 255, 253, 3, 255, 251, 24, 255, 251, 31}),
            bytes({255, 250, 31, 0, 80, 0, 25, 255, 240, 255, 253}), bytes({1})},
           &wire);
  EXPECT_EQ(keys, "");
  // WONT/DONT for the options refused; nothing for the ones offered.
  EXPECT_EQ(wire, bytes({255, 252, 38, 255, 254, 38, 255, 254, 24, 255, 254, 31}));
  EXPECT_TRUE(t.settled());
  EXPECT_TRUE(t.door_echoes());
}

TEST(Telnet, NegotiationAnswers) {
  struct Case {
    const char* what;
    std::string in;
    std::string wire;
  } cases[] = {
      {"binary asked of the door", bytes({255, 253, 0}), bytes({255, 251, 0})},
      {"binary offered by the client", bytes({255, 251, 0}), bytes({255, 253, 0})},
      {"binary asked twice: answered once", bytes({255, 253, 0, 255, 253, 0}),
       bytes({255, 251, 0})},
      {"a refused option asked twice: refused twice", bytes({255, 253, 24, 255, 253, 24}),
       bytes({255, 252, 24, 255, 252, 24})},
      {"a client's WONT for an option it never had", bytes({255, 252, 1}), ""},
      {"echo turned off after it was on", bytes({255, 253, 1, 255, 254, 1}),
       bytes({255, 251, 1, 255, 252, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Telnet t;
    std::string wire;
    EXPECT_EQ(feed(t, {c.in}, &wire), "");
    EXPECT_EQ(wire, c.wire);
  }
}

TEST(Telnet, KeysAmongCommands) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::string keys;
  } cases[] = {
      {"Enter as CR NUL and CR LF", {bytes({'a', 13, 0, 'b', 13, 10, 'c'})}, "a\rb\rc"},
      {"Enter split over reads", {"x\r", bytes({0}), "\r", "\n"}, "x\r\r"},
      {"a bare CR, and LF alone", {"a\rb\nc"}, "a\rb\nc"},
      {"a doubled 255 is a key",
       {bytes({'a', 255}), bytes({255, 'b'})},
       "a\xff"
       "b"},
      {"a sub-negotiation, with a 255 inside",
       {bytes({'a', 255, 250, 24, 255, 255, 1, 255}), bytes({240, 'b'})},
       "ab"},
      {"no-op, are-you-there and interrupt",
       {bytes({'a', 255, 241, 255, 246, 255, 244, 'b'})},
       "ab"},
      {"a command split from its option", {bytes({'a', 255}), bytes({253}), bytes({3, 'b'})}, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Telnet t;
    EXPECT_EQ(feed(t, c.pieces), c.keys);
  }
}

TEST(Telnet, DoorBytesDoubleTheCommandByte) {
  Telnet t;
  const std::string out = bytes({'A', 255, 13, 10, 0, 255});
  t.send(reinterpret_cast<const uint8_t*>(out.data()), out.size());
  EXPECT_EQ(t.wire(), bytes({'A', 255, 255, 13, 10, 0, 255, 255}));
}

}  // namespace
}  // namespace wn
