/*
 * Closes a caller's session in the host's place: books the minutes into the user record, writes
 * the closing log lines, hangs up and can leave the modem off-hook. Where both run, door_exit
 * calls log_off_caller before drop_carrier, since the logoff may still show the caller a screen
 * and can set the connect speed that drop_carrier reads. go_off_hook comes after the hang-up and
 * listens through read_modem_response, which overwrites the command_buffer that log_off_caller
 * tests.
 */
#include "session/logoff.h"

#include <string>

#include "console/display_file.h"
#include "platform/environment.h"
#include "platform/hangup_signals.h"
#include "serial/serial_port.h"
#include "session/session_context.h"
#include "terminal/call_clock.h"
#include "terminal/caller_log.h"
#include "terminal/colour.h"
#include "terminal/output.h"
#include "util/dates.h"
#include "util/dos_file_layer.h"
#include "util/file_copy.h"
#include "util/paths.h"
#include "util/strings.h"

namespace wn {
namespace {

const std::string kStars(62, '*');
constexpr int kMaxOffHookAttempts = 5;
constexpr int32_t kResponseSeconds = 5;

// The host's scheduled event: EVENT.SYS becomes EVENT.BAT, dated now.
void start_event(SessionContext& d) {
  log_line(d, "Scheduled Event ran at @SYSTIME@", false);
  write_log(d, kStars);
  move_file(d, path_join(d.host.system_dir, "EVENT.SYS"),
            path_join(d.host.system_dir, "EVENT.BAT"));
  d.host.event_ran = true;
}

}  // namespace

void log_off_caller(SessionContext& d) {
  if (platform::get_env("PCB-G")) return;
  HostState& h = d.host;
  DoorFile& f = h.door_file;
  UserRecord& u = h.user;
  bool automatic = (!d.in.command_buffer.empty() && d.in.command_buffer[0] == 'Q') ||
                   h.door_mode == DoorMode::logged_off;

  std::string today = date_yymmdd(d.clock);
  // On a new day the stored minutes must be cleared before this call's share is added below.
  if (u.last_date_on() != today) {
    u.set_last_date_on(today);
    u.set_minutes_today(0);
  }
  u.set_last_time_on(f.logon_time());

  int start = f.logon_minute();
  int now = minutes_since_midnight(d.clock);
  // Both end minutes count. From 23:50 (1430) to 00:10 (10) this gives -1419, which the midnight
  // branch turns into 21 for the log, while today's total gets 10 - 0 + 1 = 11.
  int used = now - start + 1;
  if (now < start) {  // the call passed midnight: only today's minutes count for today
    start = 0;
    used += 1440;
  }
  u.set_minutes_today(
      static_cast<int16_t>(u.minutes_today() + (now - start + 1) - f.credit_minutes()));
  d.out.line_count = kLineNoPaging;

  // Equal connect and DTE speeds make drop_carrier choose its 100 ms wait instead of 5000 ms.
  if (automatic)
    f.set_connect_speed(f.dte_speed());
  else
    display_file(d, h.pcb.logoff_screen, 2);
  logoff_message(d, static_cast<int16_t>(used));

  if (apply_event_limit(d, 0)) start_event(d);
  h.logoff_done = true;

  // Tested before the next line can set 'X', so a mark made by this logoff does not create ENDPCB
  // here.
  if (f.sysop_next() == 'X') make_empty_file(d, path_join(h.system_dir, "ENDPCB"));
  if (h.pcb.sysop_next_after && f.sysop_next() == ' ') f.set_sysop_next('X');
}

void logoff_message(SessionContext& d, int16_t used) {
  new_line(d);
  log_line(d, "Minutes Used: $5W$", true, {.p5w = static_cast<uint16_t>(used)});
  new_line(d);
  send_default_colour(d);
  std::string line = "@SYSDATE@ (@SYSTIME@) ";
  if (d.host.pcb.multi_node) line += "($NODE$)";
  line += " $NAME$ Off ";
  line += d.host.door_mode == DoorMode::logged_off ? "Automatically" : "Abnormally";
  write_log(d, line);
  write_log(d, kStars);
}

bool modem_on_line(SessionContext& d) { return d.line.is_open() && d.line.has_modem_lines(); }

void drop_carrier(SessionContext& d) {
  const DoorFile& f = d.host.door_file;
  write_local(d, "Drop Carrier .");
  release_hold(d);
  drain_output(d);
  write_local(d, ".");
  // After the host's hang-up signal nothing is left to send, and the host
  // may end the door after a short grace: no waiting for the modem. Nor is
  // there any to wait for on a line without one.
  const bool gone = platform::hangup_signalled() || !modem_on_line(d);
  bool short_wait = d.host.local_connection || f.connect_speed() == f.dte_speed();
  if (!gone) delay_msec(d, short_wait ? 100 : 5000);
  write_local(d, ".");
  lower_dtr(d);
  if (!gone) delay_msec(d, 500);
  write_local(d, ".  ");
}

std::string read_modem_response(SessionContext& d) {
  drain_output(d);
  int32_t start = seconds_since_midnight(d.clock);
  std::string line;
  std::string response;
  for (;;) {
    if (byte_waiting(d)) {
      uint8_t b = receive_byte(d);
      if (b >= 32 && b <= 126) {
        if (line.size() < kMaxString) line += static_cast<char>(b);
      } else if (b == 10 && line.size() > 1) {
        response = line;
        break;
      }
      continue;
    }
    int32_t now = seconds_since_midnight(d.clock);
    // The seconds restart at midnight: with a start of 86398 the limit 86403 is never reached, so
    // a smaller clock value also counts as the time-out.
    if (now >= start + kResponseSeconds || now < start) {
      response.assign(1, '?');  // the time-out marker
      break;
    }
    // Asleep until the modem says something or the time is up.
    wait_for_input(d, (start + kResponseSeconds) * 1000 - msec_since_midnight(d.clock) + 10);
  }
  std::string echoed = response;
  echoed += ' ';
  write_local(d, echoed);
  d.in.command_buffer = response;
  return response;
}

void go_off_hook(SessionContext& d) {
  if (d.host.port_number == 0 || d.host.local_connection) return;
  write_local(d, "Going Off-Hook ... ");
  raise_dtr(d);
  for (int attempt = 1;; ++attempt) {
    if (byte_waiting(d)) read_modem_response(d);
    lower_dtr(d);
    delay_msec(d, 1000);
    raise_dtr(d);
    delay_msec(d, 200);
    // A carrier once DTR is up again means the line is in use, so no command is sent.
    if (carrier_present(d)) break;
    send_remote(d, "\r");
    // Reads old replies away until a time-out, so the next answer belongs to the off-hook command.
    while (read_modem_response(d) != "?") {
    }
    send_remote(d, d.host.pcb.off_hook_command + "\r");
    std::string response;
    // Passes over lines starting with 'A', such as the modem's echo of an AT command.
    do response = read_modem_response(d);
    while (!response.empty() && response[0] == 'A');
    // The test follows the attempt, so 6 > 5 ends the loop after the sixth.
    if (response == "OK" || response == "?" || attempt > kMaxOffHookAttempts) break;
  }
  write_local_line(d, "");
}

}  // namespace wn
