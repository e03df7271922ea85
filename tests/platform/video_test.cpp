// The text screen model: what the status line and the setup program rely on
// beyond the console's own writes.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/video.h"
#include "tests/support/terminal_rows.h"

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

// Without its picture a screen moves its cursor, scrolls and rings as one
// with it does, and its cells stay blank; attaching keeps them again.
TEST(Screen, WithoutThePictureTheCursorAndBellsAreKept) {
  const std::string streams[] = {
      "plain\r\nlines\r\n",
      std::string(200, 'w') + "\bx\a",
      "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nbottom",
      "\r\b\b" + std::string(79, 'a') + "\a\a" + std::string(3, 'b'),
      // A byte that moves at every place of a run read eight at a time,
      // among bytes below and above it that only take a cell.
      [] {
        std::string s;
        for (int k = 0; k < 9; ++k)
          s += std::string(static_cast<size_t>(k), '\xdb') + std::string("\t\x0e\x0c\0\r", 5) +
               std::string(9, '\xb0') + (k % 2 ? "\n" : "\b");
        return s;
      }(),
  };
  for (const std::string& stream : streams) {
    SCOPED_TRACE(stream);
    Screen kept, bare;
    bare.keep_picture(false);
    for (Screen* s : {&kept, &bare}) {
      s->set_window(3, 20);
      s->move_cursor(70, 19);
      s->set_attribute(0x1E);
      s->write(stream);
      s->put_cell(1, 25, {'x', 0x70});
      s->clear_to_eol();
    }
    EXPECT_EQ(bare.cursor_column(), kept.cursor_column());
    EXPECT_EQ(bare.cursor_row(), kept.cursor_row());
    EXPECT_EQ(bare.bell_count(), kept.bell_count());
    EXPECT_EQ(bare.attribute(), kept.attribute());
    for (int r = 1; r <= Screen::kRows; ++r) EXPECT_EQ(bare.row_trimmed(r), "") << "row " << r;
    bare.clear_window();
    kept.clear_window();
    EXPECT_EQ(bare.cursor_row(), kept.cursor_row());
  }
  Screen s;
  s.keep_picture(false);
  s.write("lost");
  s.keep_picture(true);
  s.write("kept");
  EXPECT_EQ(s.row_trimmed(1), "    kept");
}

// Everything a child painting on its own pseudo-terminal showed there.
std::string painted_by_child(void (*paint_lines)(Screen&)) {
  winsize size{};
  size.ws_row = Screen::kRows;
  size.ws_col = Screen::kColumns;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty";
    return {};
  }
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    Screen s;
    if (!s.attach({})) _exit(2);
    paint_lines(s);
    s.detach();
    _exit(0);
  }
  std::string shown;
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 30'000) != 1) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the child has gone
    shown.append(buf, static_cast<size_t>(n));
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return shown;
}

constexpr int kStreamLines = 3000;

// A stream of output scrolls the screen a line at a time; paint_soon keeps
// the terminal from being repainted for every line, and paint shows the
// rest.
TEST(Screen, AStreamIsPaintedAtTheTerminalsPaceAndPaintShowsTheRest) {
  const std::string shown = painted_by_child([](Screen& s) {
    for (int i = 1; i <= kStreamLines; ++i) {
      s.write("streamed line " + std::to_string(i) + "\r\n");
      s.paint_soon();
    }
    s.write("the end");
    s.paint();
  });
  // The last paint updates only the cells that changed, so the screen is
  // read as the terminal shows it once "the end" is out (the detach that
  // follows clears the bottom row).
  const size_t end = shown.find("the end");
  ASSERT_NE(end, std::string::npos);
  const std::vector<std::string> rows = test::terminal_rows(shown.substr(0, end + 7));
  ASSERT_EQ(rows.size(), static_cast<size_t>(Screen::kRows))
      << "python3-pyte is missing: make deps installs it";
  EXPECT_EQ(rows[Screen::kRows - 2], "streamed line " + std::to_string(kStreamLines));
  EXPECT_EQ(rows[Screen::kRows - 1], "the end");
  // A repaint a line would send at least every line's text.
  const size_t written = kStreamLines * std::string("streamed line 3000\r\n").size();
  EXPECT_LT(shown.size(), written / 2) << "the terminal was repainted line by line";
}

}  // namespace
}  // namespace wn::platform
