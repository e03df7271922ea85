// The terminal's cursor report, found among the caller's keys.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "serial/charset_probe.h"

namespace wn {
namespace {

TEST(CharsetProbe, CursorReportAmongKeys) {
  struct Case {
    std::string keys;
    std::optional<int> column;
    std::string left;
  } cases[] = {
      {"\x1b[24;2R", 2, ""},
      {"ab\x1b[1;3Rcd", 3, "abcd"},
      {"\x1b[A\x1b[5;80R", 80, "\x1b[A"},  // a cursor key before it stays a key
      {"\x1b[24;R\x1b[;2R\x1b[2R", std::nullopt, "\x1b[24;R\x1b[;2R\x1b[2R"},
      {"\x1b[1;99999999999R", std::nullopt, "\x1b[1;99999999999R"},
      {"\x1b[1;2", std::nullopt, "\x1b[1;2"},  // not whole yet
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.keys.substr(1));
    EXPECT_EQ(take_cursor_report(c.keys), c.column);
    EXPECT_EQ(c.keys, c.left);
  }
}

}  // namespace
}  // namespace wn
