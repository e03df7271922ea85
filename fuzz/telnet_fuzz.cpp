// Any bytes from the caller through the telnet filter, in pieces, with the
// door's own bytes sent in between: keys never outnumber the bytes that
// carried them, no 255 reaches the wire undoubled outside a command the
// filter wrote, and every call ends. The cursor-report finder, which reads
// the caller's keys while the terminal is asked for its character set,
// runs over the keys as well.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "serial/charset_probe.h"
#include "serial/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  wn::Telnet t;
  if (data[0] & 1) t.offer();
  const size_t piece = 1 + data[0] % 16;  // where the input is cut into reads
  std::string keys;
  for (size_t at = 1; at < size; at += piece) {
    const size_t n = std::min(piece, size - at);
    const size_t before = keys.size();
    t.receive(data + at, n, keys);
    if (keys.size() - before > n) std::abort();
    // The door's output: every 255 is doubled.
    const size_t wire_before = t.wire().size();
    t.send(data + at, n);
    size_t ff = 0;
    for (size_t i = 0; i < n; ++i) ff += data[at + i] == 0xFF;
    if (t.wire().size() - wire_before != n + ff) std::abort();
    if (t.wire().size() > 1 << 16) t.wire().clear();
  }
  std::string copy = keys;
  while (auto column = wn::take_cursor_report(copy)) {
    if (*column < 0 || *column > 9999) std::abort();
  }
  return 0;
}
