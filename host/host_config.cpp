#include "host/host_config.h"

#include <string>

#include "host/host_context.h"
#include "platform/environment.h"
#include "util/dates.h"
#include "util/fatal_error.h"
#include "util/numbers.h"
#include "util/paths.h"
#include "util/text_reader.h"

namespace wn {
namespace {

constexpr uint16_t kHostConfigOpenCode = 108;
constexpr int kNoEvent = 9999;

// PCBOARD.DAT read forward by line number: every line before the one
// asked for is read past.
class LineWalk {
 public:
  LineWalk(HostContext& d, PcbConfig& c) : d_(d), c_(c) {}

  std::string text(int n, size_t size) {
    skip_to(n);
    return read_line(d_, size);
  }
  std::string text_without_comment(int n, size_t size) {
    skip_to(n);
    return read_line_nocomment(d_, size);
  }
  void kept(int n, std::string& s) {
    skip_to(n);
    read_string_line(d_, s);
  }
  bool flag(int n) {
    skip_to(n);
    return read_flag_line(d_);
  }
  int16_t number(int n) {
    skip_to(n);
    return read_int_line(d_);
  }
  // Line n read past, as the others are, and its text kept.
  std::string read_past(int n) {
    skip_to(n);
    skip_line(d_);
    return d_.reader.skipped_line;
  }

 private:
  // Reads past the lines before n; the caller reads line n.
  void skip_to(int n) {
    while (line_ < n) {
      note_end();
      skip_line(d_);
      ++line_;
    }
    note_end();
    ++line_;
  }
  // The first line the file does not hold, for the setup check to name.
  void note_end() {
    if (c_.first_missing_line == 0 && at_end(d_)) c_.first_missing_line = line_;
  }

  HostContext& d_;
  PcbConfig& c_;
  int line_ = 2;  // line 1, the version, is read first
};

// Lines 2 to 52: the sysop, the host's files, the port.
void read_names(LineWalk& w, PcbConfig& c) {
  w.kept(2, c.sysop_name);
  c.local_graphics = w.flag(5);
  w.kept(29, c.user_file);
  w.kept(30, c.caller_log);
  w.kept(31, c.conference_file);
  w.kept(33, c.download_security);
  w.kept(41, c.node_status_file);
  w.kept(47, c.logoff_screen);
  c.port_line = w.read_past(52);
}

// Lines 56 to 93: how a call runs.
void read_call_settings(LineWalk& w, PcbConfig& c) {
  w.kept(56, c.off_hook_command);
  c.ignore_cts = w.flag(57);
  c.off_hook_after_caller = w.flag(61);
  c.keep_all_input = w.flag(71);
  c.sysop_next_after = w.flag(78);
  c.subscription_check = w.flag(81);
  c.esc_in_autoenter = w.flag(82);
  c.keyboard_timeout = w.number(89);
  c.multi_node = w.flag(90);
  w.kept(91, c.node_text);
  c.chat_check_seconds = w.number(93);
}

// Lines 94 to 119: the board, its colours, the event, the printer. The
// default colour (110 and 111) is the host's, not the configuration's.
void read_board_settings(LineWalk& w, PcbConfig& c, HostState& h) {
  w.kept(94, c.board_name);
  c.compressed_ext = w.text(96, 5);
  for (int i = 0; i < 10; ++i) w.kept(97 + i, c.sysop_macros[static_cast<size_t>(i)]);
  c.conference_marks = w.text(107, 41);
  const std::string colour_second = w.text(110, 11);
  std::string colour_first = w.text(111, 5);
  c.event_set = w.flag(112);
  c.event_time = w.text_without_comment(113, 8);
  c.event_before = w.number(114);
  c.event_no_shorten = w.flag(116);
  c.printer_number = w.number(119);

  if (colour_first == "1") colour_first = "0;1";
  std::string colour = colour_first + ";" + colour_second;
  if (colour.size() > 12) colour.resize(12);
  h.default_colour = colour;
}

// The lines of PCBOARD.DAT the door keeps, in file order; every other line
// up to the last one listed is read past.
void read_lines(HostContext& d, PcbConfig& c) {
  LineWalk w(d, c);
  read_names(w, c);
  read_call_settings(w, c);
  read_board_settings(w, c, d.host);
}

// Serial port from line 52's fourth character: 'E' (as in NONE) is no port.
// A shorter line has no fourth character and gives no port either.
int16_t port_from_line(const std::string& line) {
  if (line.size() < 4 || line[3] == 'E') return 0;
  return static_cast<int16_t>(line[3] - '0');
}

}  // namespace

void read_pcboard_dat(HostContext& d) {
  HostState& h = d.host;
  std::string name = path_join(h.system_dir, "PCBOARD.DAT");
  openfile(d, name);
  if (!d.reader.openfile_ok) cant_open_error(d, kHostConfigOpenCode);

  PcbConfig c;
  const std::string version = read_line_nocomment(d, 256);
  c.untested_version = version.size() < 22 || version[20] != '1' || version[21] != '4';
  if (c.untested_version) d.local_text("Warning: not tested with this version of PCBoard!\r\n");

  read_lines(d, c);
  closefile(d);

  if (c.multi_node) c.caller_log += c.node_text;
  d.host.port_number = port_from_line(c.port_line);
  // On Linux COMDEV is the sysop's explicit word for the caller's line: a
  // port of NONE (or no port line) means no line only while it is unset.
  if (d.host.port_number == 0 && !platform::get_env("COMDEV").value_or("").empty())
    d.host.port_number = 1;
  h.pcb = std::move(c);
  h.pcboard_read = true;

  d.local_text("\x1b[" + h.default_colour + "m");
  d.host.seven_bit = h.door_file.graphics() == '7';
  h.highest_conference = 0;
}

int16_t event_minutes_left(const platform::Clock& clock, const HostState& h) {
  if (!h.pcb.event_set) return kNoEvent;
  const std::string& t = h.pcb.event_time;
  int event = text_to_int(t.substr(0, 2)) * 60 + text_to_int(t.size() > 3 ? t.substr(3, 2) : "");
  int logon = h.door_file.logon_minute();
  if (event < logon) event += 1440;
  int now = minutes_since_midnight(clock);
  if (now < logon) now += 1440;
  return static_cast<int16_t>(event - (now + h.pcb.event_before));
}

}  // namespace wn
