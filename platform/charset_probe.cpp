/*
 * Scans buffered input for the first complete cursor report, cuts out just those bytes and returns
 * the column. With "a", ESC "[1;2R", "b" it returns 2 and leaves "ab".
 */
#include "platform/charset_probe.h"

namespace wn::platform {

std::optional<int> take_cursor_report(std::string& keys) {
  for (size_t start = keys.find('\x1b'); start != std::string::npos;
       start = keys.find('\x1b', start + 1)) {
    size_t i = start + 1;
    if (i >= keys.size() || keys[i] != '[') continue;
    ++i;
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false, fits = true;
    for (; i < keys.size(); ++i) {
      const char c = keys[i];
      if (c >= '0' && c <= '9') {
        numbers[which] = numbers[which] * 10 + (c - '0');
        if (numbers[which] > 9999) fits = false;  // no screen is that large
        // Stopping here keeps a long run of digits from overflowing the int.
        if (!fits) break;
        digits = true;
      } else if (c == ';' && which == 0 && digits) {
        which = 1;
        digits = false;
      } else {
        break;
      }
    }
    // An arrow key or a half-received report stays in the buffer, and the search resumes at the
    // next ESC.
    if (!fits || i >= keys.size() || keys[i] != 'R' || which != 1 || !digits) continue;
    keys.erase(start, i + 1 - start);
    return numbers[1];
  }
  return std::nullopt;
}

}  // namespace wn::platform
