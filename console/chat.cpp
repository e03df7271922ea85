/*
 * Runs a conversation in which both keyboards feed one loop. Each key is read, coloured by who
 * typed it, then echoed or turned into a line movement. The previous key is carried along because
 * wrapping depends on it. The active flag spans the whole chat.
 */
#include "console/chat.h"

#include "console/console_context.h"
#include "console/display_file.h"
#include "terminal/caller_log.h"
#include "terminal/function_table.h"
#include "terminal/keys.h"
#include "terminal/output.h"

namespace wn {
namespace {

constexpr uint8_t kCtrlZ = 26;
constexpr int kWordWrapColumn = 68;
constexpr int kLastColumn = 78;

void chat_key(ConsoleContext& d, uint8_t key, uint8_t previous) {
  const int column = d.screen.cursor_column();
  switch (key) {
    case kKeyBackspace:
    case kKeyDelete:
      if (column > 1) send_text(d, "\b \b");
      break;
    case kKeyLineFeed:
    case kCtrlZ:
    case kKeyEsc:
    case kKeyNone: break;
    case ' ':
      // A space at column 78 is still sent; at 79 it becomes the line break.
      if (column < kLastColumn + 1)
        send_space(d);
      else
        new_line(d);
      break;
    case '\r': new_line(d); break;
    default:
      // A word starting after a space at column 69 moves to a new line; a longer word breaks only
      // past 78.
      if ((previous == ' ' && column > kWordWrapColumn) || column > kLastColumn) new_line(d);
      send_char(d, static_cast<char>(key));
      break;
  }
}

}  // namespace

void sysop_chat(ConsoleContext& d) {
  // Keeps a second call from nesting while a chat runs.
  if (d.in.chat_active) return;
  d.in.chat_active = true;
  d.host.door_file.set_display(true);

  new_line(d);
  new_line(d);
  write_local(d, "Press (ESC) to exit chat mode.  ");
  log_line(d, "Sysop CHAT active at @SYSTIME@", true);
  show_named_file(d, "PROCHAT");

  uint8_t key = 0;
  for (;;) {
    d.out.line_count = 1;
    select_function(d, FunctionCode::chat);
    const uint8_t previous = key;
    key = get_key(d);
    const bool from_caller = d.in.key_from_caller;
    // A call that ends still passes the closing steps below, which clear the flag.
    if (key == kKeyCallEnding) break;
    display_text(d, from_caller ? "$WHITE$" : "$GREEN$");
    chat_key(d, key, previous);
    // Only the sysop ends a chat: the caller's ESC is ignored.
    if (key == kKeyEsc && !from_caller) break;
  }

  new_line(d);
  log_line(d, "Sysop CHAT ended at @SYSTIME@", true);
  new_line(d);
  d.in.chat_active = false;
}

}  // namespace wn
