// The sysop's status line: rows 24-25 of the local screen, written straight
// into the screen model in black on light grey; the call scrolls in rows 1-23.

#include "console/status_line.h"

#include <string>
#include <string_view>

#include "console/console_context.h"
#include "terminal/keys.h"
#include "util/dates.h"
#include "util/mbf.h"
#include "util/numbers.h"
#include "util/strings.h"

namespace wn {
namespace {

constexpr uint8_t kWhiteOnBlack = 0x0F;
constexpr uint8_t kStatusColours = 0x70;  // black on light grey
constexpr int kLastWindowRow = 23;

// Writes status text cell by cell, never past column 80: the status rows
// must not scroll the screen.
struct StatusWriter {
  ConsoleContext& d;
  int col = 1;
  int row = 24;

  void put(std::string_view text, uint8_t attr = kStatusColours) {
    for (char c : text) {
      if (col > platform::Screen::kColumns) return;
      d.screen.put_cell(col++, row, {static_cast<uint8_t>(c), attr});
    }
  }
  // Blanks up to column c, or back to it when the text went beyond.
  void fill_to(int c) {
    // Stepping back erases nothing; the next put overwrites from c on. In draw_normal the help
    // hint put after fill_to(66) covers columns 66 to 79.
    if (col > c) col = c;
    while (col < c) put(" ");
  }
  void next_row() {
    col = 1;
    ++row;
  }
};

// Conference n's flag is the top bit of byte 119 + 5n: byte 119 for conference 0, 134 for
// conference 3. Past the end of ext_record the answer is false.
bool member_of(const ConsoleContext& d, int n) {
  size_t at = 119 + 5 * static_cast<size_t>(n);
  return at < d.host.ext_record.size() && (d.host.ext_record[at] & 0x80) != 0;
}

void node_lead(StatusWriter& w) {
  ConsoleContext& d = w.d;
  if (d.host.pcb.multi_node) {
    w.put(d.host.pcb.node_text, kWhiteOnBlack);
    w.put(" ");
  } else {
    w.put(" ");
  }
}

void draw_help(StatusWriter& w) {
  w.put("  Alt-  N=Next  X=Exit  F=File-Out  I=File-In  P=Prt-On   \x18\x19=+/-5min  v3.4");
  w.fill_to(79);
  w.next_row();
  w.put("  F2=Lkout F3=Print F4=Page F5=DOS           F7=Alarm F8=Dump F9=Disp F10=Chat ");
}

void draw_caller(StatusWriter& w) {
  ConsoleContext& d = w.d;
  const auto& u = d.host.user;
  node_lead(w);
  std::string password = u.password();
  // Trimmed first so that trailing blanks are not counted: the row shows one asterisk per
  // character, at most 12.
  trim_right(password);
  w.put(" " + u.data_phone() + " /  " + u.home_phone() + "  E/D: " + u.expiry_date() +
        "  P/W: " + std::string(std::min<size_t>(password.size(), 12), '*'));
  // The rows are not cleared before a page is drawn, so this padding wipes what a longer page
  // left.
  w.fill_to(79);
  w.next_row();
  w.put("  C1: " + u.comment1() + "   C2: " + u.comment2());
  w.fill_to(79);
}

void draw_conferences(StatusWriter& w, bool again) {
  ConsoleContext& d = w.d;
  auto& c = d.console;
  int highest = d.host.highest_conference;
  // Asking again turns the page, and after the last one starts over: with 150 as the highest
  // conference, pages begin at 0, 70, 140, then 0. Coming from another page also starts at 0.
  c.conference_page =
      again && c.conference_page + 70 < highest ? static_cast<int16_t>(c.conference_page + 70) : 0;
  node_lead(w);
  // The ruler's first position may need its hundreds digit in the blank
  // before it (a page starting at 140, 280, ...).
  std::string ruler(71, ' ');
  for (int i = 0; i < 70; ++i) {
    int n = c.conference_page + i;
    auto at = static_cast<size_t>(i + 1);
    if (n == 0) {
      ruler[at] = 'M';
    } else if (n > highest) {
      ruler[at] = ' ';
    } else if (n % 10 == 0) {
      // For 120 this puts '2' here and '1' over the dot just left by 119, so the loop must run
      // upwards.
      ruler[at] = static_cast<char>('0' + (n / 10) % 10);
      if (n >= 100) ruler[at - 1] = static_cast<char>('0' + (n / 100) % 10);
    } else {
      ruler[at] = '.';
    }
  }
  w.put("     ");
  w.put(ruler);
  w.fill_to(79);
  w.next_row();
  w.put(" Areas: ");
  std::string marks(70, ' ');
  for (int i = 0; i < 70; ++i) {
    int n = c.conference_page + i;
    // Pages start at multiples of 70, so i % 10 is the conference's own last digit: on page 70, i
    // = 3 marks 73 with '3'.
    if (n <= highest && member_of(d, n))
      marks[static_cast<size_t>(i)] = static_cast<char>('0' + i % 10);
  }
  w.put(marks);
  w.fill_to(79);
}

void draw_normal(StatusWriter& w) {
  ConsoleContext& d = w.d;
  const auto& h = d.host;
  const auto& f = h.door_file;
  const auto& u = h.user;
  node_lead(w);
  std::string city = u.city();
  w.put("(" + h.connect_text + (f.error_corrected() ? "E" : "") + ") " + h.caller_full_name +
        " - " + city.substr(0, 24));
  // Makes the program name end at column 66 whatever its length: 8 characters start at column 59.
  // A caller text reaching further is overwritten from there.
  w.fill_to(67 - static_cast<int>(h.program_name.size()));
  w.put(h.program_name + " " + f.logon_time());
  w.put(std::string(1, f.sysop_next()), kStatusColours | 0x80);
  w.put(time_text(d.clock) + " ");
  w.next_row();
  if (h.security > 0) {
    w.put(" (" + yymmdd_to_date_text(u.last_date_on()) + ")  #On=" + int_to_text(u.times_on()) +
          "  Sec" + int_to_text(static_cast<int16_t>(h.current_conference)) + "=" +
          int_to_text(h.security) + "  Up=" + int_to_text(u.uploads()) + "/" +
          kilobytes_text(u.total_ul_bytes()) + "  Dn=" + int_to_text(u.downloads()) + "/" +
          kilobytes_text(u.total_dl_bytes()));
  }
  // Inside the brackets stand the door file's switches, behind them the host's printer echo and
  // the capture, so "(P)P" means both printer settings are on.
  std::string flags = "  (";
  if (f.printer()) flags += 'P';
  if (f.page_bell()) flags += 'B';
  if (f.caller_alarm()) flags += 'A';
  flags += ')';
  if (h.printer_echo) flags += 'P';
  if (d.capture.on) flags += 'F';
  w.put(flags);
  w.fill_to(66);
  w.put(std::string(1, static_cast<char>(d.in.current_function)) + " (Home)=Help ");
}

}  // namespace

void open_status_line(ConsoleContext& d) {
  auto& s = d.screen;
  // Must run before the window shrinks: from row 25 the two newlines scroll the screen by two,
  // from row 24 by one, and either way the cursor's line ends up on row 23.
  if (s.cursor_row() > kLastWindowRow) s.write("\r\n\r\n");
  s.set_window(1, kLastWindowRow);
  s.move_cursor(1, kLastWindowRow);
  // Set before the drawing, because draw_status_line returns at once while it is false.
  d.console.status_open = true;
  draw_status_line(d, StatusMode::normal);
}

void close_status_line(ConsoleContext& d) {
  auto& s = d.screen;
  s.set_attribute(kWhiteOnBlack);
  // Rows 24 and 25 lie outside the call's window, so it is widened before they are cleared.
  s.set_window(1, platform::Screen::kRows);
  for (int row : {25, 24}) {
    s.move_cursor(1, row);
    s.clear_to_eol();
  }
  s.move_cursor(1, kLastWindowRow);
  s.show_cursor(true);
  d.console.status_open = false;
  s.paint();
}

void draw_status_line(ConsoleContext& d, StatusMode mode) {
  auto& s = d.screen;
  if (!d.console.status_open) return;
  uint8_t saved_attr = s.attribute();
  check_carrier(d);
  int col = s.cursor_column();
  int row = std::min(s.cursor_row(), kLastWindowRow);
  s.set_window(1, platform::Screen::kRows);
  s.move_cursor(1, 24);
  if (!d.host.door_file.display()) {
    s.set_attribute(kWhiteOnBlack);
    // The window now spans the whole screen, so this blanks the call's rows too; the call then
    // goes on from the top left corner.
    s.clear_window();
    s.show_cursor(false);
    col = row = 1;
  } else {
    s.show_cursor(true);
    StatusWriter w{d};
    switch (mode) {
      case StatusMode::help: draw_help(w); break;
      case StatusMode::conferences:
        // Compares with the page drawn last time, so status_mode may only be set after the switch;
        // set earlier, the first request would already turn the page.
        draw_conferences(w, d.console.status_mode == StatusMode::conferences);
        break;
      case StatusMode::caller: draw_caller(w); break;
      case StatusMode::normal: draw_normal(w); break;
    }
  }
  s.set_window(1, kLastWindowRow);
  s.move_cursor(col, row);
  d.console.status_mode = mode;
  s.set_attribute(saved_attr);
  s.paint();
}

void refresh_status_line(ConsoleContext& d) {
  if (d.console.status_mode != StatusMode::conferences) draw_status_line(d, d.console.status_mode);
}

}  // namespace wn
