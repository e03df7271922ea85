// Terminal bytes to the keys a PC keyboard gives.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/key_decoder.h"

namespace wn {
namespace {

// Runs terminal byte sequences through KeyDecoder and compares the key bytes it queues with those
// of a PC keyboard. This helper feeds a whole string to a fresh decoder at time 0, then expires it
// once at a later time, so input still pending is settled before the queue is copied out. The
// table tests rely on it, while the tests of Linux console mode and of the escape window drive a
// decoder of their own, since they need a mode switch or exact times.
std::vector<uint8_t> decode(std::string_view bytes, int64_t then_ms = 1000) {
  KeyDecoder dec;
  std::deque<uint8_t> out;
  for (char c : bytes) dec.feed(static_cast<uint8_t>(c), 0, out);
  dec.expire(then_ms, out);
  return {out.begin(), out.end()};
}

// Bytes and the keys they make.
struct Case {
  const char* name;
  std::string bytes;
  // An extended key takes two entries, a 0 and then its code, so F1 is {0, 59}; a plain key takes
  // one.
  std::vector<uint8_t> keys;
};

TEST(KeyDecoder, BytesToPcKeys) {
  const Case cases[] = {
      {"plain keys", "aZ\r", {'a', 'Z', 13}},
      {"DEL is the PC's backspace", "\x7f\x08", {8, 8}},
      {"Ctrl-K", "\x0b", {11}},
      {"a lone ESC", "\x1b", {27}},
      {"two ESCs", "\x1b\x1b", {27, 27}},
      {"xterm F1 and F10", "\x1bOP\x1b[21~", {0, 59, 0, 68}},
      {"vt220 F1..F5", "\x1b[11~\x1b[15~", {0, 59, 0, 63}},
      {"linux console F1 and F5", "\x1b[[A\x1b[[E", {0, 59, 0, 63}},
      {"Shift-F1, Ctrl-F2, Alt-F3", "\x1b[1;2P\x1b[1;5Q\x1b[1;3R", {0, 84, 0, 95, 0, 106}},
      {"Shift-F10", "\x1b[21;2~", {0, 93}},
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA", {0, 72, 0, 80, 0, 77, 0, 75, 0, 72}},
      {"home, end, page keys",
       "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[5~\x1b[6~",
       {0, 71, 0, 79, 0, 71, 0, 79, 0, 73, 0, 81}},
      {"insert and delete", "\x1b[2~\x1b[3~", {0, 82, 0, 83}},
      {"Alt-letters",
       "\x1bx\x1b"
       "C\x1bj",
       {0, 45, 0, 46, 0, 36}},
      {"Alt-O after the delay", "\x1bO", {0, 24}},
      {"unknown sequences vanish", "\x1b[99~\x1b[1;2Za", {'a'}},
      {"UTF-8 to code page 437", "\xc3\xa9\xe2\x96\x91", {0x82, 0xB0}},
      {"a broken UTF-8 character is dropped",
       "\xc3"
       "a\x80",
       {'a'}},
      {"an overlong sequence is dropped whole", "\x1b[" + std::string(40, '1') + "xy", {'y'}},
      {"Ctrl-@ is the PC's extended key 3", std::string("a\0b", 3), {'a', 0, 3, 'b'}},
      {"a sequence broken by a control byte goes whole",
       "\x1b[1\x0d"
       "a",
       {'a'}},
      {"a broken sequence before another", "\x1b[2\x1b[A", {0, 72}},
      {"an unfinished CSI is no typing", "\x1b[", {}},
      {"an unfinished CSI with parameters", "\x1b[12;", {}},
      {"F11 and F12 of xterm", "\x1b[23~\x1b[24~", {0, 133, 0, 134}},
      {"F13..F20 as Shift-F3..F10", "\x1b[25~\x1b[29~\x1b[34~", {0, 86, 0, 89, 0, 93}},
  };
  // Each case gets a new decoder, so a sequence left unfinished by one, such as "\x1b[12;", cannot
  // swallow the start of the next.
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

// ESC and a byte that makes no sequence and no Alt key: the ESC, then the
// byte as it is typed alone, never a bare extended-key prefix.
TEST(KeyDecoder, EscapeThenAByteThatMakesNoSequence) {
  // A 0 here must be followed by its own code: ESC NUL a gives 27, 0, 3, 'a', because a bare 0
  // would turn the 'a' into the second half of an extended key.
  const Case cases[] = {
      {"ESC NUL is ESC, Ctrl-@, and the next key is its own",
       std::string("\x1b\0a", 3),
       {27, 0, 3, 'a'}},
      {"ESC DEL is ESC, Backspace", "\x1b\x7f", {27, 8}},
      {"ESC Ctrl-H", "\x1b\x08", {27, 8}},
      {"ESC Enter", "\x1b\r", {27, 13}},
      {"ESC CAN and ESC SUB are typed too", "\x1b\x18\x1b\x1a", {27, 24, 27, 26}},
      {"ESC e-acute is ESC and e-acute in code page 437", "\x1b\xc3\xa9", {27, 0x82}},
      {"ESC and a three-byte character", "\x1b\xe2\x96\x91", {27, 0xB0}},
      {"ESC and a stray continuation byte", "\x1b\xa9z", {27, 'z'}},
      {"ESC and a character cut off by a sequence", "\x1b\xc3\x1b[A", {27, 0, 72}},
      {"ESC and a character never finished", "\x1b\xc3", {27}},
      {"ESC and an overlong NUL: no bare 0", "\x1b\xc0\x80z", {27, 'z'}},
      {"ESC, ESC and a key: a lone ESC, then Alt", "\x1b\x1bx", {27, 0, 45}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;

  // Every control byte: ESC, then what the byte alone gives.
  for (int b = 0; b < 0x20; ++b) {
    // Built by count, so that byte 0 gives a string of length one and not an empty one.
    const std::string alone(1, static_cast<char>(b));
    std::vector<uint8_t> keys = {27};
    // For byte 0 the expected keys are 27, 0, 3; for byte 0x1b they are 27, 27.
    for (uint8_t k : decode(alone)) keys.push_back(k);
    EXPECT_EQ(decode("\x1b" + alone), keys) << "ESC and byte " << b;
  }
}

TEST(KeyDecoder, LinuxConsoleShiftFunctionKeys) {
  KeyDecoder dec;
  // The mode changes what the same bytes mean: "\x1b[23~" is Shift-F1 (0, 84) here but F11 (0,
  // 133) by default.
  dec.set_linux_console(true);
  std::deque<uint8_t> out;
  for (char c : std::string("\x1b[23~\x1b[24~\x1b[26~\x1b[28~\x1b[31~\x1b[34~"))
    dec.feed(static_cast<uint8_t>(c), 0, out);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()),
            (std::vector<uint8_t>{0, 84, 0, 85, 0, 87, 0, 88, 0, 90, 0, 93}));
}

TEST(KeyDecoder, EscapeWaitsForTheRestOfASequence) {
  KeyDecoder dec;
  std::deque<uint8_t> out;
  dec.feed(0x1b, 0, out);
  // One millisecond short of the window the ESC must still be held back, or the '[' and 'A' that
  // follow would come out as typed characters.
  dec.expire(kEscapeWindowMs - 1, out);
  EXPECT_TRUE(out.empty());
  dec.feed('[', 10, out);
  dec.feed('A', 20, out);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), (std::vector<uint8_t>{0, 72}));
  out.clear();
  dec.feed(0x1b, 100, out);
  // The limit is inclusive: exactly kEscapeWindowMs after the ESC, it is given out as a key.
  dec.expire(100 + kEscapeWindowMs, out);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), (std::vector<uint8_t>{27}));

  // In pieces, each within the window of the one before: one key, though
  // the whole took longer than the window.
  out.clear();
  int64_t t = 1000;
  for (char c : std::string_view("\x1b[1;5C")) {
    // Expiring before each feed gives the decoder the chance to give up at every gap, which it
    // must not take, as the last byte came only kEscapeWindowMs - 10 earlier.
    dec.expire(t, out);
    dec.feed(static_cast<uint8_t>(c), t, out);
    t += kEscapeWindowMs - 10;
  }
  dec.expire(t + kEscapeWindowMs, out);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), decode("\x1b[1;5C"));
  // Checked apart from the comparison with decode(), which would also pass if both sides were
  // wrong in the same way.
  EXPECT_EQ(out.size(), 2u);
}

}  // namespace
}  // namespace wn
