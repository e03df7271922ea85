#pragma once
// The PC's colour text screen: 80x25 cells of (character, attribute), a
// cursor, a current text attribute and a scroll window, held in memory. A
// painter can show the model on the controlling terminal with ncursesw; it
// only reads the model. Without a terminal the screen lives in memory only,
// and tests read it as a grid of cells.
//
// A screen that no terminal shows and nothing reads (the door run
// headless) need not keep its picture: keep_picture(false) leaves the cells
// blank and keeps only what the door reads back, the cursor, the window, the
// attribute and the bells.
//
// Coordinates are absolute and count from 1: column 1..80, row 1..25.
// Attributes are PC text attributes: foreground 0..15 in the low four bits
// (8 = bright), background 0..7 in bits 4..6, bit 7 blink.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace wn::platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // Blank cells in light grey on black, cursor at column 1 row 1, the whole
  // screen as the window, attribute 07h.
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // --- cells (video memory) ---
  // Whether the cells are kept (from construction they are). Off, every
  // operation moves the cursor and counts bells as ever and the cells stay
  // blank; attach() keeps them again, from a blank screen.
  void keep_picture(bool kept);
  // Out-of-range positions read as a blank in 07h and are not written.
  Cell cell(int column, int row) const;
  void put_cell(int column, int row, Cell c);
  // The 80 characters of a row, code page 437.
  std::string row_text(int row) const;
  // The row's characters with trailing blanks removed (handy in tests).
  std::string row_trimmed(int row) const;
  // Rows first..last as UTF-8 text, one a line, without the blank rows that
  // begin and end them: what a terminal keeps in view once the screen has
  // let go of it.
  std::string plain_text(int first, int last) const;

  // --- text attribute used by write, clears and scrolls ---
  uint8_t attribute() const { return attribute_; }
  void set_attribute(uint8_t a) { attribute_ = a; }

  // --- cursor ---
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  // Clamped to the screen (1..80, 1..25).
  void move_cursor(int column, int row);
  void show_cursor(bool shown);

  // --- scroll window: rows top..bottom, all 80 columns ---
  // Bad bounds are clamped; top > bottom leaves the window unchanged.
  void set_window(int top, int bottom);
  int window_top() const { return top_; }
  int window_bottom() const { return bottom_; }
  // The number of text rows the adapter reports.
  int rows() const { return kRows; }

  // --- teletype output at the cursor in the current attribute ---
  // CR to column 1, LF down one row, BS left one column (not past column 1),
  // BEL rings the bell; every other byte is shown as its glyph. Writing in
  // column 80 wraps to the next row; a line feed on the window's bottom row
  // scrolls the window. Below the window the cursor moves down to row 25 and
  // the whole screen scrolls there.
  void write(std::string_view bytes);
  void write_char(uint8_t b);

  // Scrolls the window up by n rows; the new rows are blanks in the
  // current attribute.
  void scroll_up(int n = 1);
  // Blanks the window in the current attribute; cursor to its top left.
  void clear_window();
  // Blanks from the cursor to column 80 in the current attribute.
  void clear_to_eol();

  // Bells rung since construction (the painter also beeps the terminal).
  int bell_count() const { return bells_; }

  // --- painting on the controlling terminal ---
  // Opens /dev/tty with ncursesw and paints there from now on. Refused
  // (false) when there is no controlling terminal, or when one of the open
  // descriptors `caller_fds` is that terminal (the caller's line must never
  // get the sysop's screen, nor give the sysop's keys).
  bool attach(std::span<const int> caller_fds = {});
  // Why attach() would be refused, in words for the sysop; empty when it
  // would paint. Nothing is opened for good, nothing painted.
  static std::string attach_problem(std::span<const int> caller_fds = {});
  // Ends painting and gives the terminal back as it was.
  void detach();
  bool attached() const { return painter_ != nullptr; }
  // Brings the terminal up to date with the model; cheap when nothing
  // changed, nothing when not attached.
  void paint();
  // paint() at most once a refresh interval: output streaming to the caller
  // is shown at the terminal's pace, not string by string. What is left
  // waits for the next paint, which every wait of the door does first.
  void paint_soon();
  // Hands the terminal over to another program for a while: suspend()
  // leaves the full-screen mode and puts the terminal's modes back as they
  // were before attach(); resume() takes it back in raw mode and repaints
  // every cell. Nothing when not attached.
  void suspend();
  void resume();
  // The terminal's descriptor while attached (for the keyboard and for
  // waiting on input), else -1.
  int terminal_fd() const;

 private:
  void line_feed();
  void scroll_region(int top, int bottom, int n);
  Cell* row_cells(int row) {
    return &cells_[static_cast<size_t>(row_slot_[static_cast<size_t>(row - 1)]) * kColumns];
  }
  const Cell* row_cells(int row) const {
    return &cells_[static_cast<size_t>(row_slot_[static_cast<size_t>(row - 1)]) * kColumns];
  }
  Cell& at(int column, int row) { return row_cells(row)[column - 1]; }

  std::array<Cell, kColumns * kRows> cells_;
  // Where each screen row's cells are stored: a scroll moves rows in this
  // table, not every cell.
  std::array<uint8_t, kRows> row_slot_;
  uint8_t attribute_ = 0x07;
  int column_ = 1;
  int row_ = 1;
  int top_ = 1;
  int bottom_ = kRows;
  bool cursor_shown_ = true;
  int bells_ = 0;
  bool dirty_ = true;
  bool picture_kept_ = true;
  struct Painter;
  std::unique_ptr<Painter> painter_;
};

}  // namespace wn::platform
