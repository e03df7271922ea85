// Any bytes through the local console's ANSI interpreter, in pieces, into a
// screen with some scroll window: nothing is read or written outside the
// screen and the cursor stays on it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/video.h"
#include "terminal/ansi_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  wn::platform::Screen screen;
  screen.set_window(1 + data[0] % 25, 1 + data[1] % 25);
  wn::AnsiConsole con;
  con.monochrome = (data[2] & 0x80) != 0;
  bool moved = false;
  // The low bits of byte 2 choose where the text is cut into writes, so
  // sequences split across writes get their share.
  const size_t piece = 1 + (data[2] & 0x1F);
  std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  while (!rest.empty()) {
    const size_t n = rest.size() < piece ? rest.size() : piece;
    wn::ansi_console_write(con, screen, rest.substr(0, n), moved);
    rest.remove_prefix(n);
    if (screen.cursor_column() < 1 || screen.cursor_column() > 80 || screen.cursor_row() < 1 ||
        screen.cursor_row() > 25 || con.count < 0 || con.count > wn::AnsiConsole::kMaxParams)
      std::abort();
  }
  for (int r = 1; r <= 25; ++r)
    if (screen.row_text(r).size() != 80) std::abort();
  return 0;
}
