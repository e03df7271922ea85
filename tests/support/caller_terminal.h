#pragma once
// A caller's terminal as a grid of cells, to see where the door's bytes
// put things. Two kinds, as callers have them:
//   ansi_bbs: the clear homes the cursor, writing the last column wraps at
//             once, control bytes without a meaning show as glyphs;
//   xterm:    the clear leaves the cursor where it is, a wrap waits for
//             the next character, control bytes without a meaning are
//             skipped.
// Both scroll at the bottom row. Cells hold the bytes as sent.

#include <string>
#include <string_view>
#include <vector>

namespace wn::test {

class CallerTerminal {
 public:
  enum class Style { ansi_bbs, xterm };
  CallerTerminal(int rows, Style style);

  void feed(std::string_view bytes);
  // n cells from row, column (both from 1).
  std::string text_at(int row, int column, size_t n) const;
  int rows() const { return rows_; }

 private:
  void put(char c);
  void line_feed();
  void act(char final, const std::vector<int>& params);

  int rows_;
  Style style_;
  std::vector<std::string> cells_;
  int row_ = 1, column_ = 1;
  int saved_row_ = 1, saved_column_ = 1;
  bool wrap_pending_ = false;
  // Inside an escape sequence: 0 none, 1 after ESC, 2 after ESC "[".
  int escape_ = 0;
  std::string params_;
};

}  // namespace wn::test
