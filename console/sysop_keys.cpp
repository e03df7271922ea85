// The sysop's extended keys: lock-out, disconnect, time, the host's
// switches, chat, shell, node list, key and capture files, macro texts.

#include "console/sysop_keys.h"

#include <string>

#include "console/chat.h"
#include "console/console_context.h"
#include "console/display_file.h"
#include "console/dos_shell.h"
#include "console/key_file.h"
#include "console/node_list.h"
#include "console/status_line.h"
#include "terminal/call_clock.h"
#include "terminal/caller_log.h"
#include "terminal/capture.h"
#include "terminal/output.h"
#include "terminal/warnings.h"
#include "util/memory_blocks.h"
#include "util/numbers.h"
#include "util/text_file.h"

namespace wn {
namespace {

enum Scan : uint8_t {
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPgUp = 73,
  kDown = 80,
  kPgDn = 81,
  kAltI = 23,
  kAltP = 25,
  kAltF = 33,
  kAltX = 45,
  kAltB = 48,
  kAltN = 49,
  kAltM = 50,
  // The Shift-F codes run without a gap from 84 to 93; perform relies on that for its range test
  // and macro index.
  kShiftF1 = 84,
  kShiftF10 = 93,
};

// There is one mark for both keys: pressing the same key again blanks it, while Alt-N over an 'X'
// replaces it with 'N'.
void toggle_sysop_next(ConsoleContext& d, char mark) {
  auto& f = d.host.door_file;
  f.set_sysop_next(f.sysop_next() == mark ? ' ' : mark);
}

void memory_figures(ConsoleContext& d) {
  // The door's heap is the process's own and has no fixed ceiling here.
  if (d.screen.cursor_column() > 1) write_local(d, "\r\n");
  write_local_line(
      d, "Largest DOS block: " + long_to_text(static_cast<int32_t>(dos_largest_block(d.memory))) +
             "  Largest heap block: no limit");
}

void perform(ConsoleContext& d, uint8_t scan) {
  auto& h = d.host;
  auto& f = h.door_file;
  switch (scan) {
    case kF2:
      if (h.local_connection) break;
      h.user.set_security_level(0);
      log_line(d, "Automatic Lock-Out completed!", true);
      // Only sets a flag: perform returns as usual and sysop_key still redraws the status line.
      h.call_ending = true;
      break;
    case kF3: f.set_printer(!f.printer()); break;
    case kF4: f.set_page_bell(!f.page_bell()); break;
    case kF5: dos_shell(d); break;
    case kF7: f.set_caller_alarm(!f.caller_alarm()); break;
    case kF8:
      log_line(d, "Automatic Disconnect Completed!", false);
      show_named_file(d, "PRODUMP");
      h.call_ending = true;
      break;
    // The screen changes when sysop_key redraws the status line afterwards, which blanks
    // everything or shows the rows again.
    case kF9: f.set_display(!f.display()); break;
    case kF10:
      sysop_chat(d);
      d.out.key_stash.clear();
      d.out.line_count = kLineAborted;
      break;
    // The caller's time, whatever the door is doing: a key meant to give
    // time never answers the caller's question. The door file's minutes
    // left follow at once.
    case kUp:
      add_time_credit(d, 300);
      update_time_left(d.clock, f);
      break;
    case kDown:
      // The time left is worked out before the credit changes: with 12 minutes left the key takes
      // 300 seconds, with 4 only 60. The second update then brings the door file in line with the
      // new credit.
      add_time_credit(d, update_time_left(d.clock, f) < 5 ? -60 : -300);
      update_time_left(d.clock, f);
      break;
    case kAltI:
      if (d.in.key_file.mode != TextMode::closed) {
        close_text(d, d.in.key_file);
      } else {
        choose_key_file(d);
      }
      break;
    case kAltP:
      h.printer_echo = !h.printer_echo;
      // Printer echo turns graphics off in both the host state and the door file, so the two
      // agree. Switching echo off again does not bring graphics back.
      if (h.printer_echo) {
        h.graphics_on = false;
        f.set_graphics('N');
      }
      break;
    case kAltF:
      if (d.capture.on) {
        close_capture(d);
      } else {
        open_capture(d);
      }
      break;
    case kAltX: toggle_sysop_next(d, 'X'); break;
    case kAltN: toggle_sysop_next(d, 'N'); break;
    case kAltB: memory_figures(d); break;
    case kAltM:
      node_list(d);
      d.out.key_stash.clear();
      d.out.line_count = kLineAborted;
      break;
    default:
      if (scan >= kShiftF1 && scan <= kShiftF10) {
        // Shift-F3 is code 86 and so takes macro 2, counted from 0. The return is added before the
        // cut to 128, so a macro of up to 127 characters keeps it. The result replaces what was
        // stashed before.
        std::string text = h.pcb.sysop_macros[static_cast<size_t>(scan - kShiftF1)] + "\r";
        if (text.size() > 128) text.resize(128);
        d.out.key_stash = text;
      }
      break;
  }
}

}  // namespace

void sysop_key(ConsoleContext& d, uint8_t scan) {
  count_input_error(d, 0);
  perform(d, scan);
  // PgUp, PgDn and Home do nothing in perform and only choose a page here; the other keys bring
  // back the normal page, drawn after perform so that it shows the switches as just changed.
  const StatusMode page = scan == kPgUp   ? StatusMode::conferences
                          : scan == kPgDn ? StatusMode::caller
                          : scan == kHome ? StatusMode::help
                                          : StatusMode::normal;
  draw_status_line(d, page);
}

}  // namespace wn
