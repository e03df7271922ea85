// Any bytes from the local terminal through the key decoder, arriving any
// time apart (the keyboard gives up a waiting sequence before each byte):
//   - keys are whole: every 0 is followed by a scan code, never a bare 0
//     that the next key would complete, and nothing is left once the
//     window has passed;
//   - a sequence waits no longer than the window after its last byte, and
//     is not given up before;
//   - no key is made up: DEL is Backspace, no plain ASCII key comes out
//     more often than its byte (or DEL for Backspace) went in, Ctrl-@ (0 3)
//     only of a NUL, and each ESC makes one key at most, ESC or extended
//     (ESC and a byte that makes no key is two: the byte is its own).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "common/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  wn::KeyDecoder dec;
  dec.set_linux_console(data[0] & 1);
  std::deque<uint8_t> out;
  std::array<size_t, 128> in{};
  int64_t now = 0;
  // Pairs: the gap before a byte in ms, and the byte.
  for (size_t i = 1; i + 1 < size; i += 2) {
    now += data[i];
    const uint8_t b = data[i + 1];
    if (b < 128) ++in[b];
    if (dec.pending()) {
      const int64_t deadline = dec.deadline();
      if (deadline > now + wn::kEscapeWindowMs) std::abort();
      const size_t before = out.size();
      dec.expire(now, out);
      if (now < deadline && (out.size() != before || !dec.pending())) std::abort();
      if (now >= deadline && dec.pending()) std::abort();
    }
    dec.feed(b, now, out);
  }
  dec.expire(now + wn::kEscapeWindowMs, out);
  if (dec.pending()) std::abort();

  std::array<size_t, 128> plain{};
  size_t ctrl_at = 0, extended = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == 0) {
      if (i + 1 == out.size() || out[i + 1] == 0) std::abort();
      ++(out[++i] == 3 ? ctrl_at : extended);
      continue;
    }
    if (out[i] == 0x7F) std::abort();
    if (out[i] < 128) ++plain[out[i]];
  }
  if (ctrl_at > in[0] || extended + plain[0x1b] > in[0x1b]) std::abort();
  for (size_t c = 1; c < 128; ++c) {
    const size_t typed = c == 8 ? in[8] + in[0x7F] : in[c];
    if (plain[c] > typed) std::abort();
  }
  return 0;
}
