#include "door/main_sequence.h"

#include "common/cp437.h"
#include "common/version.h"
#include "console/status_line.h"
#include "door/caller_list.h"
#include "door/door.h"
#include "door/load_config.h"
#include "door/new_users.h"
#include "door/node_panel.h"
#include "door/proper_case.h"
#include "door/stat_screens.h"
#include "door/wall.h"
#include "door/wall_entry.h"
#include "serial/serial_port.h"
#include "session/door_start.h"
#include "session/hooks.h"
#include "terminal/function_table.h"
#include "terminal/keys.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "util/dates.h"

namespace wn {

void main_sequence(Door& d, const std::vector<std::string>& args) {
  door_start(d, args);
  // Screens and prompts in large writes on the polled path too: a batch
  // leaves before every wait for the caller, and at the end.
  const OutputBatch batch(d);
  set_program_name(d, "Wallnote");
  refresh_status_line(d);  // the status line shows the name as it is now
  new_line(d);
  load_config(d);
  const DoorConfig& config = d.app.config;

  if (d.host.security <= config.new_user_security() && config.ask_unvalidated() &&
      d.host.user.times_on() > 1)
    unvalidated_prompt(d);
  // Below the door's level: back to the host without a word.
  if (d.host.security < config.min_security()) end_door(d);

  load_wall(d);
  if (config.show_stats()) stats_prompt(d);

  display_text(d, "@X08[KVZ] Wallnotes");
  display_line(d, " Door " + std::string(kDoorVersion));
  new_line(d);

  if (config.show_wall()) {
    display_wall(d);
    if (ask_add_wallnote(d)) {
      const bool typed = enter_wallnote(d);
      // Said only once the note is on the wall.
      if (save_wall(d) && typed) wallnote_added(d);
    }
  }

  greet_caller(d);
  if (config.show_callers()) show_and_update_last_callers(d);
  // A drop-file host has no user file unless the sysop names one.
  const bool has_user_file = !d.host.from_drop_file() || !d.host.pcb.user_file.empty();
  const bool has_node_file = !d.host.from_drop_file() || !d.host.pcb.node_status_file.empty();
  if (d.host.security >= config.new_user_list_security() && config.show_new_users() &&
      has_user_file)
    list_new_users(d);
  if (config.pause_after_lists()) pause_prompt(d);
  sysop_presence(d);
  // Asked first, on single-node systems too.
  if (security_allows(d, FunctionCode::node_status) && d.host.pcb.multi_node && has_node_file)
    node_status_panel(d);
  new_line(d);
  end_door(d);
}

void greet_caller(Door& d) {
  new_line(d);
  // 720 is noon and 1080 is 18:00, so 11:59 (719) is still morning, 12:00 is afternoon and 18:00
  // is evening. The count restarts at midnight, which makes 00:30 (30) morning again.
  int16_t minutes = minutes_since_midnight(d.clock);
  display_text(d, "@X04");
  if (minutes < 720)
    display_text(d, "Good morning, ");
  else if (minutes < 1080)
    display_text(d, "Good afternoon, ");
  else
    display_text(d, "Good evening, ");
  proper_case(d, d.host.user.user_name(), 25, name_separators);
  display_line(d, ".");
  new_line(d);
}

void unvalidated_prompt(Door& d) {
  static const std::string box_top = cp437("@X0F┌──────────────┐");
  static const std::string box_middle = cp437("@X07│@X1F ∙ New User ∙ @X07│");
  static const std::string box_bottom = cp437("@X08└──────────────┘");
  static const std::string staff = cp437("@X09The Sta⌠⌠ of ");
  static const std::string question =
      cp437("@X09Do you want to continue logging on? @X05[@X0DN@X05]@X0A » ");

  clear_screen(d);
  display_line(d, "@X08[KVZ] " + door_title());
  new_line(d);
  display_line(d, box_top);
  display_line(d, box_middle);
  display_line(d, box_bottom);
  new_line(d);
  display_text(d, "@X0CTime Left: @TIMELEFT@ @X04" + cp437("∙") + "@X0C Last on: @LASTDATEON@ ");
  display_line(d, "at @LASTTIMEON@ @X04" + cp437("∙") + " @X0CSecurity Level: @SECURITY@");
  new_line(d);
  display_line(d, staff + d.app.config.bbs_name() + " has not yet finished evaluating");
  display_line(d, "@X09your completed application. Be patient. If you want to logoff now");
  display_line(d, "simply hit @X0AN@X09, to continue to logon to the system to leave a");
  display_line(d, "comment to SysOp or something, hit @X0AY@X09.");
  new_line(d);
  display_text(d, question);

  // One key decides, and the end of the call decides no. No key (255: a
  // sysop's key such as an arrow giving time, or the caller's cursor key)
  // is no answer: the question waits on.
  int key = 0;
  while ((key == 0 || key == kKeyNone) && !d.host.call_ending) key = get_key(d);
  if (key == 'Y' || key == 'y') {
    display_line(d, "@X1FY@X08");
    return;
  }
  // Reached by every key other than Y, Enter included, and by a call that ended while the question
  // waited, so the echo shows the default N.
  display_line(d, "@X1FN@X08");
  // Set before end_door because door_exit hangs up only when the call is ending; otherwise the
  // caller would go back to the host still connected.
  d.host.call_ending = true;
  d.host.door_mode = DoorMode::logged_off;
  end_door(d);
}

void pause_prompt(Door& d) {
  new_line(d);
  // A call that is already ending gets no prompt, so nothing waits for a key that cannot come.
  if (d.host.call_ending) return;
  display_text(d, "@X0BPress @X09[@X0DEnter@X09]@X04:");
  input_command(d, 0);
  d.in.command_buffer.clear();
  new_line(d);
}

void end_door(Door& d) { door_exit(d); }

}  // namespace wn
