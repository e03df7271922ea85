/*
 * Keeps an 80x25 text screen in memory and, when attached, mirrors it to the controlling terminal
 * through curses. Writes, clears and scrolls change only the model and mark it dirty; paint then
 * sends the cells that differ from those last shown. Rows are reached through row_slot_, so a
 * scroll reorders that table and blanks the rows that come free. attach must succeed before any
 * painting happens, and suspend and resume bracket another program's use of the terminal.
 */
#include "platform/video.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <fcntl.h>
#include <unistd.h>

// Must stand before the curses header, which declares the wide-character calls that paint uses
// only when this is set.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "common/cp437.h"
#include "platform/caller_line.h"
#include "platform/clock.h"

namespace wn::platform {

// How often output streaming to the caller repaints the terminal.
constexpr int64_t kPaintIntervalMs = 30;

// The ncursesw session on the controlling terminal, and what it last showed.
struct Screen::Painter {
  int fd = -1;
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* term = nullptr;
  bool colour = false;
  bool sixteen = false;  // the terminal has bright colours of its own
  // Ordered by screen position, not by row_slot_, so it matches what the terminal shows even after
  // scrolls.
  std::array<Cell, kColumns * kRows> shown{};
  bool first = true;
  int bells = 0;
  // Neither 0 nor 1, so the next paint sets the cursor's visibility whatever it was.
  int cursor_state = -1;
  // One interval in the past, so that paint_soon need not hold back the first paint.
  int64_t painted_ms = -kPaintIntervalMs;
};

namespace {

// PC colour number (0..7) to the curses colour of the same hue.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

Cell blank() { return Cell{' ', 0x07}; }

}  // namespace

Screen::Screen() {
  cells_.fill(blank());
  for (size_t r = 0; r < kRows; ++r) row_slot_[r] = static_cast<uint8_t>(r);
}

Screen::~Screen() { detach(); }

Cell Screen::cell(int column, int row) const {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return blank();
  return row_cells(row)[column - 1];
}

void Screen::keep_picture(bool kept) {
  // Without this return, attaching a screen that already keeps its picture would blank it.
  if (kept == picture_kept_) return;
  cells_.fill(blank());
  picture_kept_ = kept;
  dirty_ = true;
}

void Screen::put_cell(int column, int row, Cell c) {
  if (!picture_kept_) return;
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  at(column, row) = c;
  dirty_ = true;
}

std::string Screen::row_text(int row) const {
  std::string s;
  s.reserve(kColumns);
  for (int c = 1; c <= kColumns; ++c) s += static_cast<char>(cell(c, row).ch);
  return s;
}

std::string Screen::row_trimmed(int row) const {
  std::string s = row_text(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Screen::plain_text(int first, int last) const {
  while (first <= last && row_trimmed(first).empty()) ++first;
  while (last >= first && row_trimmed(last).empty()) --last;
  std::string text;
  for (int row = first; row <= last; ++row) text += cp437_to_utf8(row_trimmed(row)) + "\n";
  return text;
}

void Screen::move_cursor(int column, int row) {
  column_ = std::clamp(column, 1, kColumns);
  row_ = std::clamp(row, 1, kRows);
  dirty_ = true;
}

void Screen::show_cursor(bool shown) {
  cursor_shown_ = shown;
  dirty_ = true;
}

void Screen::set_window(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, 1, kRows);
  if (top > bottom) return;
  top_ = top;
  bottom_ = bottom;
}

void Screen::scroll_region(int top, int bottom, int n) {
  int height = bottom - top + 1;
  // With n equal to the height the rotation moves nothing and every row of the region is blanked.
  n = std::clamp(n, 0, height);
  if (n == 0 || !picture_kept_) return;
  auto slot = row_slot_.begin();
  // For rows 1 to 3 and n = 1, slots 0, 1, 2 become 1, 2, 0: rows 2 and 3 move up, and row 3 gets
  // the old top row's storage, which is blanked next.
  std::rotate(slot + (top - 1), slot + (top - 1 + n), slot + bottom);
  for (int r = bottom - n + 1; r <= bottom; ++r)
    std::fill_n(row_cells(r), kColumns, Cell{' ', attribute_});
  dirty_ = true;
}

void Screen::scroll_up(int n) { scroll_region(top_, bottom_, n); }

void Screen::line_feed() {
  // Tested first, so a window that ends at row 25 scrolls alone; the whole screen scrolls only
  // when the cursor stands on row 25 below the window.
  if (row_ == bottom_) {
    scroll_up(1);
  } else if (row_ < kRows) {
    ++row_;
  } else {
    scroll_region(1, kRows, 1);
  }
}

void Screen::write_char(uint8_t b) {
  dirty_ = true;
  switch (b) {
    case 7: ++bells_; return;
    case 8:
      if (column_ > 1) --column_;
      return;
    case 10: line_feed(); return;
    case 13: column_ = 1; return;
    default:
      if (picture_kept_) at(column_, row_) = Cell{b, attribute_};
      if (column_ < kColumns) {
        ++column_;
      } else {
        column_ = 1;
        line_feed();
      }
  }
}

namespace {

// All four codes lie below 14, which the eight-byte test in write relies on; a new code of 14 or
// more would slip past it.
constexpr bool moves_only(uint8_t b) { return b == 7 || b == 8 || b == 10 || b == 13; }

}  // namespace

void Screen::write(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    // A run of characters that only take cells goes in at once, up to the
    // row's last column, which write_char handles with its wrap.
    const size_t end = std::min(n, i + static_cast<size_t>(kColumns - column_));
    size_t j = i;
    if (picture_kept_) {
      Cell* cell = row_cells(row_) + (column_ - 1);
      for (; j < end && !moves_only(p[j]); ++j) *cell++ = Cell{p[j], attribute_};
    } else {
      // Only the cursor moves: eight bytes at a time while none of them is
      // below 14 (where the bytes that only move are).
      constexpr uint64_t kOnes = 0x0101010101010101ULL;
      for (uint64_t x; j + 8 <= end; j += 8) {
        // Copied, as the text may start at an address not aligned for eight bytes.
        std::memcpy(&x, p + j, 8);
        // The high bit of a byte survives if the byte is below 14: 13 - 14 gives FFh and is
        // caught, while 41h - 0Eh gives 33h and is not. ~x lets bytes from 80h up pass. A borrow
        // can flag a neighbour wrongly, which only hands over to the loop below.
        if (((x - 14 * kOnes) & ~x & (kOnes << 7)) != 0) break;
      }
      while (j < end && !moves_only(p[j])) ++j;
    }
    if (j > i) {
      column_ += static_cast<int>(j - i);
      dirty_ = true;
      i = j;
      continue;
    }
    // Takes exactly one byte, so the loop moves on even when no run was possible.
    write_char(p[i++]);
  }
}

void Screen::clear_window() {
  if (picture_kept_)
    for (int r = top_; r <= bottom_; ++r)
      std::fill_n(row_cells(r), kColumns, Cell{' ', attribute_});
  column_ = 1;
  row_ = top_;
  dirty_ = true;
}

void Screen::clear_to_eol() {
  if (picture_kept_)
    for (int c = column_; c <= kColumns; ++c) at(c, row_) = Cell{' ', attribute_};
  dirty_ = true;
}

// --- painting ---

std::string Screen::attach_problem(std::span<const int> caller_fds) {
  for (int caller_fd : caller_fds)
    if (is_controlling_terminal(caller_fd)) return "the door's terminal is the caller's line";
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "the door has no terminal";
  // Only the foreground process group may use the terminal freely; attach makes the same tests, so
  // the two must be kept in step.
  const bool foreground = isatty(fd) && tcgetpgrp(fd) == getpgrp();
  ::close(fd);
  if (!foreground) return "the door is not in its terminal's foreground";
  const char* term_name = std::getenv("TERM");
  if (!term_name || !*term_name) return "TERM is not set";
  return {};
}

bool Screen::attach(std::span<const int> caller_fds) {
  if (painter_) return true;
  for (int caller_fd : caller_fds)
    if (is_controlling_terminal(caller_fd)) return false;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  // A door in the background of a terminal session would be stopped by
  // its first write there: it stays headless instead.
  if (!isatty(fd) || tcgetpgrp(fd) != getpgrp()) {
    ::close(fd);
    return false;
  }
  const char* term_name = std::getenv("TERM");
  if (!term_name || !*term_name) {
    ::close(fd);
    return false;
  }
  // paint reads the cells, so a headless screen has to start keeping them, from blank.
  keep_picture(true);
  auto p = std::make_unique<Painter>();
  p->fd = fd;
  // Each stream gets a descriptor of its own, as fclose closes it: with a shared one the second
  // fclose would hit a descriptor already closed.
  int fd_in = dup(fd);
  p->out = fdopen(fd, "w");
  p->in = fd_in >= 0 ? fdopen(fd_in, "r") : nullptr;
  // A stream that was made owns its descriptor and is closed with fclose; a descriptor left
  // without a stream is closed directly.
  if (!p->out || !p->in) {
    if (p->out)
      fclose(p->out);
    else
      ::close(fd);
    if (p->in)
      fclose(p->in);
    else if (fd_in >= 0)
      ::close(fd_in);
    return false;
  }
  // curses takes the encoding of its output from the locale, so this comes before newterm.
  std::setlocale(LC_CTYPE, "");
  // newterm returns null on failure, where initscr would end the program.
  p->term = newterm(term_name, p->out, p->in);
  if (!p->term) {
    fclose(p->out);
    fclose(p->in);
    return false;
  }
  set_term(p->term);
  // Keys such as Ctrl-C arrive as bytes and raise no signal.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // paint also fills the bottom right cell, which would scroll the window if this were on.
  scrollok(stdscr, FALSE);
  if (has_colors() && start_color() == OK) {
    p->colour = true;
    // Sixteen foregrounds on eight backgrounds take 128 pairs, and pair 0 is kept by curses for
    // the default: 129 in all.
    p->sixteen = COLORS >= 16 && COLOR_PAIRS >= 1 + 8 * 16;
    int per_bg = p->sixteen ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < per_bg; ++fg) {
        // With sixteen colours, foreground 14 on background 1 is pair 1 + 16 + 14 = 31. paint uses
        // the same formula, so both must change together.
        int pair = 1 + bg * per_bg + fg;
        if (pair >= COLOR_PAIRS) continue;
        // Foreground 14 has the hue of 6, COLOR_YELLOW (3), and 8 more for bright: curses colour
        // 11.
        short f = static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0));
        init_pair(static_cast<short>(pair), f, kCursesColour[bg]);
      }
    }
  }
  // Bells rung before attaching are not sounded now.
  p->bells = bells_;
  painter_ = std::move(p);
  dirty_ = true;
  paint();
  return true;
}

void Screen::detach() {
  if (!painter_) return;
  // The streams are closed last, as curses still writes to the terminal through them in endwin.
  set_term(painter_->term);
  curs_set(1);
  endwin();
  delscreen(painter_->term);
  fclose(painter_->out);
  fclose(painter_->in);
  painter_.reset();
}

void Screen::suspend() {
  if (!painter_) return;
  set_term(painter_->term);
  curs_set(1);
  endwin();
  fflush(painter_->out);  // the terminal is back in its own modes before anyone else writes
}

void Screen::resume() {
  if (!painter_) return;
  set_term(painter_->term);
  reset_prog_mode();
  // curses does not know what the other program drew, so the next refresh clears the terminal and
  // draws it whole.
  clearok(curscr, TRUE);
  painter_->first = true;
  painter_->cursor_state = -1;
  dirty_ = true;
  paint();
}

int Screen::terminal_fd() const { return painter_ ? painter_->fd : -1; }

void Screen::paint() {
  if (!painter_ || !dirty_) return;
  Painter& p = *painter_;
  set_term(p.term);
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      size_t i = static_cast<size_t>((r - 1) * kColumns + (c - 1));
      const Cell cell = row_cells(r)[c - 1];
      // After a scroll the moved rows are compared at their new positions, so only cells whose
      // content differs there are sent.
      if (!p.first && p.shown[i] == cell) continue;
      p.shown[i] = cell;
      // Attribute 9Eh splits into foreground 14, background 1 and blink.
      int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
      attr_t attrs = A_NORMAL;
      short pair = 0;
      if (p.colour) {
        int per_bg = p.sixteen ? 16 : 8;
        int f = p.sixteen ? fg : (fg & 7);
        int n = 1 + bg * per_bg + f;
        // A pair the terminal has no room for falls back to pair 0, its default colours.
        if (n < COLOR_PAIRS) pair = static_cast<short>(n);
        if (!p.sixteen && fg >= 8) attrs |= A_BOLD;
      } else {
        if (fg >= 8) attrs |= A_BOLD;
        // Without colour, any background other than black is shown as reverse video.
        if (bg != 0) attrs |= A_REVERSE;
      }
      if (cell.attr & 0x80) attrs |= A_BLINK;
      wchar_t w[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), L'\0'};
      cchar_t cc;
      setcchar(&cc, w, attrs, pair, nullptr);
      mvadd_wch(r - 1, c - 1, &cc);
    }
  }
  p.first = false;
  int want = cursor_shown_ ? 1 : 0;
  if (want != p.cursor_state) {
    curs_set(want);
    p.cursor_state = want;
  }
  // Drawing cells moves the curses cursor, so it is put in its place after them and before
  // refresh.
  move(row_ - 1, column_ - 1);
  // Several bells since the last paint sound as a single beep.
  if (bells_ != p.bells) {
    beep();
    p.bells = bells_;
  }
  refresh();
  dirty_ = false;
  p.painted_ms = monotonic_ms();
}

void Screen::paint_soon() {
  if (!painter_ || !dirty_) return;
  // The screen stays dirty, so a later paint shows what is held back here.
  if (monotonic_ms() - painter_->painted_ms < kPaintIntervalMs) return;
  paint();
}

}  // namespace wn::platform
