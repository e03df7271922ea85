#include "session/door_start.h"

#include <string>
#include <vector>

#include "common/process_exit.h"
#include "console/status_line.h"
#include "host/door_file.h"
#include "host/drop_host.h"
#include "host/host_config.h"
#include "host/user_record.h"
#include "host/work_files.h"
#include "platform/caller_line.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/hangup_signals.h"
#include "platform/video.h"
#include "serial/serial_port.h"
#include "session/command_line.h"
#include "session/hooks.h"
#include "session/logoff.h"
#include "session/session_context.h"
#include "terminal/call_clock.h"
#include "terminal/caller_log.h"
#include "terminal/capture.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "util/dates.h"
#include "util/dos_file_layer.h"
#include "util/fatal_error.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/text_file.h"

namespace wn {
namespace {

constexpr const char* kVersionText = "3.44 of 06-17-92";
constexpr uint16_t kConfigOpenCode = 10000;
constexpr size_t kMaxName = 50;
constexpr uint8_t kBrightWhite = 0x0F;

std::string upper(std::string s) {
  upper_case(s);
  return cut(std::move(s), kMaxName);
}

// The directory part of a drop file's path as given ("." for none).
std::string drop_file_directory(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return std::string(path.substr(0, 1));
  return std::string(path.substr(0, slash));
}

std::string env_or(const char* name, const char* fallback) {
  auto v = platform::get_env(name);
  return v ? *v : std::string(fallback);
}

// The configuration file must be readable for the door's own serial driver
// to be chosen; only its first line is read.
void choose_serial_interface(SessionContext& d) {
  HostState& h = d.host;
  h.serial_via_bios = true;
  if (h.config_name == "NONE") return;
  TextFile f;
  assign_text_file(d, f, h.config_name);
  if (open_text_read(d, f) != 0) cant_open_error(d, kConfigOpenCode);
  read_text_line(d, f, kMaxString);
  close_text(d, f);
  h.serial_via_bios = false;
}

// The caller's line as COMDEV names it, or else as a drop file does (an
// empty COMDEV counts as unset).
std::string comdev(const SessionContext& d) {
  auto set = platform::get_env("COMDEV");
  return set && !set->empty() ? *set : d.host.line_choice;
}

// The sysop's screen and keyboard on the controlling terminal, unless that
// terminal is the caller's line (a host that starts the door on the
// caller's pseudo-terminal); without one the door runs headless.
void attach_local_console(SessionContext& d) {
  if (d.screen.attached() || !sysop_screen_wanted()) return;
  const std::string line = comdev(d);
  if (platform::controlling_terminal_is_line(line)) return;
  const std::vector<int> handed = platform::handed_line_fds(line);
  if (d.screen.attach(handed)) d.keyboard.attach(d.screen.terminal_fd());
}

// Once the port is known, the serial default may name the controlling
// terminal itself: the sysop's screen lets go of it before the line opens.
void recheck_local_console(SessionContext& d) {
  if (!d.screen.attached() || d.host.local_mode || d.host.local_connection ||
      d.host.port_number == 0)
    return;
  std::string line = comdev(d);
  if (line.empty()) line = wn::default_line_device(d.host.port_number);
  if (!platform::controlling_terminal_is_line(line)) return;
  d.keyboard.attach(-1);
  d.screen.detach();
}

// Too few words: the usage on the screen and the fatal stop, for the host;
// whoever started the door reads the usage on standard error once it is
// gone. Someone who typed the command at a terminal gets the usage only:
// no screen, no error record, no pause.
[[noreturn]] void usage_stop(SessionContext& d, bool by_hand) {
  if (by_hand) {
    d.util.stop_report = usage_lines();
    throw ProcessExit{kFatalExitCode};
  }
  write_local(d, usage_text());
  try {
    error_exit(d, " Invalid command parameters");
  } catch (const ProcessExit&) {
    d.util.stop_report = usage_lines();
    throw;
  }
}

void start_local(SessionContext& d) {
  HostState& h = d.host;
  h.door_mode = DoorMode::local;
  h.home_dir = cut(platform::dos_current_directory(), kMaxName);
  make_local_door_file(d.clock, d.host);
  read_pcboard_dat(d);
  load_user(d);
  if (h.pcb.local_graphics) {
    h.graphics_on = true;
    h.door_file.set_graphics('Y');
  }
  std::string line = "@SYSDATE@ (@SYSTIME@) ";
  if (h.pcb.multi_node) line += "($NODE$)";
  line += " SYSOP (Local) ";
  line += h.program_name;
  write_log(d, line);
}

// A host that leaves only a drop file: the caller from it, no host tree.
// LOCAL still means the sysop at the console, with the file's caller.
void start_from_drop_file(SessionContext& d) {
  HostState& h = d.host;
  h.home_dir = cut(platform::dos_current_directory(), kMaxName);
  // No host caller log: the door keeps its own beside its configuration.
  h.pcb.caller_log = own_log_name(h.config_name);
  h.own_log = true;
  read_drop_file(d);
  // The host's user and node files only where the sysop points at them.
  h.pcb.user_file = cut(env_or("USERFILE", ""), kMaxName);
  h.pcb.node_status_file = cut(env_or("NODEFILE", ""), kMaxName);
  if (h.local_mode) {
    h.door_mode = DoorMode::local;
    h.local_connection = true;
    h.connect_text = "Local";
    h.door_file.set_connect_speed("Local");
  } else {
    choose_serial_interface(d);
  }
  write_log(d, "@SYSDATE@ (@SYSTIME@) ($NODE$) $NAME$ (@BPS@) " + h.program_name);
}

void start_remote(SessionContext& d) {
  HostState& h = d.host;
  check_door_file(d);
  read_pcboard_dat(d);
  h.home_dir = cut(platform::dos_current_directory(), kMaxName);
  choose_serial_interface(d);
  load_user(d);
}

}  // namespace

std::optional<bool> sysop_screen_setting(std::string_view setting) {
  if (setting.empty()) return true;
  std::string s(setting);
  upper_case(s);
  if (s == "NONE") return false;
  return std::nullopt;
}

bool sysop_screen_wanted() {
  return sysop_screen_setting(platform::get_env("SYSOP_SCREEN").value_or("")).value_or(true);
}

void door_init(SessionContext& d, const std::vector<std::string>& args) {
  HostState& h = d.host;
  h.version_text = kVersionText;
  h.door_file = DoorFile{};
  std::fill(h.door_file.primary.begin(), h.door_file.primary.end(), uint8_t{' '});
  h.user = UserRecord{};
  h.pcb = PcbConfig{};
  h.conference = ConferenceRecord{};
  h.caller_first_name.clear();
  h.caller_full_name.clear();
  h.connect_text.clear();
  h.dte_text.clear();
  h.home_dir.clear();
  d.in.command_buffer.clear();
  d.util.params.p2.clear();
  d.util.params.p3.clear();
  d.util.params.p4.clear();
  d.out.key_stash.clear();

  h.door_file.set_display(true);
  h.door_file.set_connect_speed("Local");
  h.door_file.set_dte_speed("19200");
  d.out.line_count = 0;

  h.start_seconds = seconds_since_midnight(d.clock);
  init_file_layer(d);
  read_debug_switch(d);

  h.config_name = args.size() > 0 ? cut(args[0], kMaxName) : std::string();
  h.system_dir = args.size() > 1 ? cut(args[1], kMaxName) : std::string();
  // A drive root such as D:\ loses its backslash; names are joined with one.
  if (h.system_dir.size() == 3) h.system_dir.pop_back();
  if (args.size() > 2 && !args[2].empty()) {
    h.door_mode = static_cast<DoorMode>(args[2][0]);
    h.no_pause = args[2].size() == 2 && args[2][1] == 'G';
  }

  h.pcb.caller_log.clear();
  if (args.size() > 1) h.drop_kind = drop_kind_of(args[1]);
  if (h.from_drop_file()) {
    // A Linux host names its drop file by a Linux path: that file, even
    // when the door's directory lies on a mapped drive.
    const std::string drop = platform::dos_name_of_linux_path(args[1]);
    h.drop_file_name = cut(drop, kMaxString);
    // Host-side names stay in the drop file's directory, though nothing
    // is written there.
    h.system_dir = cut(drop_file_directory(drop), kMaxName);
  }
  h.door_bat_name = path_join(h.system_dir, "$DOOR.BAT");
  h.door_sys_name = path_join(h.system_dir, "PCBOARD.SYS");
  // A Linux command interpreter is named case for case: not upper-cased.
  h.comspec = cut(env_or("COMSPEC", ""), kMaxName);
  h.carrier_ignored = platform::get_env("NOCD").has_value();
  h.ext_user_name = upper(env_or("EXTUSER", "EXTUSER"));
  h.confinfo_name = upper(env_or("CONFINFO", "CONFINFO"));
}

void door_start(SessionContext& d, const std::vector<std::string>& args) {
  HostState& h = d.host;
  set_program_name(d, args.empty() ? std::string() : path_base_name(args[0]));
  install_hooks(d);
  const bool too_few = args.size() < 2;
  const bool by_hand = too_few && started_at_terminal();
  if (!by_hand) attach_local_console(d);
  if (too_few) usage_stop(d, by_hand);

  h.local_mode = args.back() == "LOCAL";
  // LOCAL is the sysop at the console: without one, every prompt would wait
  // for keys that cannot come.
  if (h.local_mode && !d.screen.attached()) {
    const std::vector<int> handed = platform::handed_line_fds(comdev(d));
    d.util.stop_hint = "LOCAL needs the sysop's terminal, and " +
                       platform::Screen::attach_problem(handed) +
                       "; run it at a terminal with TERM set, or start it without LOCAL";
    error_exit(d, "LOCAL without a terminal");
  }
  if (h.from_drop_file())
    start_from_drop_file(d);
  else if (h.local_mode)
    start_local(d);
  else
    start_remote(d);

  d.screen.set_attribute(kBrightWhite);
  recheck_local_console(d);
  // A remote caller without a line would only be dropped: say why instead.
  if (!h.local_mode && !h.local_connection && h.port_number == 0 && !h.carrier_ignored) {
    d.util.stop_hint =
        "PCBOARD.DAT names no port (line 52) and COMDEV is unset; set COMDEV to the caller's line";
    error_exit(d, "No caller's line");
  }
  open_port(d);
  if (!h.local_mode) check_carrier(d);
  open_status_line(d);
  make_file_names(d.host);
  note_fault_context(d);

  if (d.util.debug_on) {
    open_capture(d);
    if (d.capture.on)
      write_capture(d, date_text(d.clock) + " " + time_text(d.clock) + " (" + h.connect_text +
                           ") " + h.caller_full_name + "\r\n");
  }

  d.in.command_buffer.clear();
  d.in.input_word.clear();
  d.in.flag_choice = false;
  apply_event_limit(d, 1);
}

void door_exit(SessionContext& d) {
  HostState& h = d.host;
  if (h.from_drop_file()) {
    // Such a host keeps its own records: nothing goes back to it.
    if (!h.local_mode && h.call_ending) {
      logoff_message(d, static_cast<int16_t>(minutes_used(d.clock, d.host.door_file) + 1));
      drop_carrier(d);
    }
    if (h.local_mode) close_status_line(d);
    close_port(d);
    close_capture(d);
    throw ProcessExit{0};
  }
  const bool ending = !h.local_mode && h.call_ending;
  // A line without a modem has nothing to wait for or take off-hook: the
  // host gets its records before the line drops, and the door is gone at once.
  const bool modem = modem_on_line(d);
  if (ending) {
    log_off_caller(d);
    if (modem) {
      drop_carrier(d);
      // After the host's hang-up signal the line is the host's again, and
      // the host may end the door any moment: the records come first.
      if ((h.event_ran || h.pcb.off_hook_after_caller) && !platform::hangup_signalled())
        go_off_hook(d);
    }
  }
  save_user(d);
  if (h.local_mode)
    close_status_line(d);
  else if (h.call_ending)
    release_door_file(d);
  else
    save_door_file(d);
  if (ending && !modem) drop_carrier(d);
  close_port(d);
  close_capture(d);
  throw ProcessExit{0};
}

}  // namespace wn
