// The text screen model: what the status line and the setup program rely on
// beyond the console's own writes.

#include <gtest/gtest.h>

#include "platform/video.h"

namespace wn::platform {
namespace {

TEST(Screen, OutsideTheWindowAndOutsideTheScreen) {
  Screen s;
  s.set_window(1, 23);
  s.set_window(20, 10);  // top below bottom: ignored
  EXPECT_EQ(s.window_top(), 1);
  EXPECT_EQ(s.window_bottom(), 23);

  // Text written on the status rows wraps there and scrolls the whole
  // screen only at row 25.
  s.move_cursor(1, 24);
  s.write("row24\r\nrow25");
  EXPECT_EQ(s.row_trimmed(24), "row24");
  EXPECT_EQ(s.row_trimmed(25), "row25");
  s.write("\n");
  EXPECT_EQ(s.row_trimmed(23), "row24");
  EXPECT_EQ(s.row_trimmed(24), "row25");
  EXPECT_EQ(s.cursor_row(), 25);

  // Cells off the screen read as blanks and are never written.
  s.put_cell(81, 1, {'x', 0x4F});
  s.put_cell(0, 0, {'x', 0x4F});
  EXPECT_EQ(s.cell(81, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(s.row_trimmed(1), "");
  s.move_cursor(200, -3);
  EXPECT_EQ(s.cursor_column(), 80);
  EXPECT_EQ(s.cursor_row(), 1);
}

TEST(Screen, ClearsUseTheCurrentAttribute) {
  Screen s;
  s.set_window(2, 3);
  s.write("keep");
  s.move_cursor(1, 2);
  s.write("gone");
  s.set_attribute(0x1E);
  s.clear_window();
  EXPECT_EQ(s.row_trimmed(1), "keep");
  EXPECT_EQ(s.cell(5, 3), (Cell{' ', 0x1E}));
  EXPECT_EQ(s.cursor_row(), 2);
  s.write("ab");
  s.move_cursor(2, 2);
  s.set_attribute(0x70);
  s.clear_to_eol();
  EXPECT_EQ(s.cell(1, 2), (Cell{'a', 0x1E}));
  EXPECT_EQ(s.cell(2, 2), (Cell{' ', 0x70}));
  EXPECT_EQ(s.cell(80, 2), (Cell{' ', 0x70}));
}

}  // namespace
}  // namespace wn::platform
