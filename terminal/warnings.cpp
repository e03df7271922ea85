/*
 * Warns a caller whose time is running out, ends the call after too many wrong answers, and
 * empties overlong commands. The last warned minute and the error count stay in d.in between
 * calls, so a minute value is not warned about twice running and errors add up until a limit of 0
 * clears them. Ending the call here means only setting call_ending, which the loops above must
 * test.
 */
#include "terminal/warnings.h"

#include <cstdint>

#include "terminal/call_clock.h"
#include "terminal/caller_log.h"
#include "terminal/output.h"
#include "terminal/terminal_context.h"

namespace wn {

void auto_disconnect_warning(TerminalContext& d) {
  const int16_t minutes = update_time_left(d.clock, d.host.door_file);
  if (minutes == d.in.last_warned_minutes || d.host.door_mode != DoorMode::normal) return;
  d.in.last_warned_minutes = minutes;
  if (minutes >= 5) return;

  erase_input_line(d, 0);
  display_text(d, "$RED$Warning: Automatic disconnect in ($5W$) minute",
               {.p5w = static_cast<uint16_t>(minutes < 0 ? 0 : minutes)});
  // Completes the word: "minute! " for 1, "minutes! " for 3 and also for 0.
  send_line(d, minutes == 1 ? "! " : "s! ");
  beep(d);
  // The waiting prompt is shown again.
  d.out.key_stash.clear();
  d.out.line_count = kLineAborted;
}

void count_input_error(TerminalContext& d, int16_t limit) {
  if (limit <= 0) {
    d.in.input_error_count = 0;
    return;
  }
  if (d.in.input_error_count < INT16_MAX) ++d.in.input_error_count;
  // Only the exact hit logs, so errors after it do not repeat the message.
  if (d.in.input_error_count == limit) {
    new_line(d);
    log_line(d, "Excessive Input Errors!", true);
    d.host.call_ending = true;
  } else if (d.in.input_error_count > limit) {
    // Counted past a smaller limit: the call ends all the same.
    d.host.call_ending = true;
  }
}

void check_command_length(TerminalContext& d, std::string& command) {
  if (command.size() < 126) return;
  log_line(d, "WARNING: COMMAND LINE TOO LONG!", true);
  log_line(d, command, true);
  log_line(d, "PLEASE RE-CONFIGURE TO USE SHORTER DIRECTORY NAMES.", true);
  command.clear();
}

bool caller_is_expert(const UserRecord& u) { return u.expert() == 'Y'; }

}  // namespace wn
