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

// The lines of PCBOARD.DAT the door keeps, in file order; every other line
// up to the last one listed is read past.
void read_lines(HostContext& d, PcbConfig& c) {
  int line = 2;  // line 1, the version, is read first
  // The first line the file does not hold, for the setup check to name.
  auto note_end = [&] {
    if (c.first_missing_line == 0 && at_end(d)) c.first_missing_line = line;
  };
  auto skip_to = [&](int n) {
    while (line < n) {
      note_end();
      skip_line(d);
      ++line;
    }
    note_end();
    ++line;  // the caller reads line n itself
  };
  auto text = [&](int n, size_t size) {
    skip_to(n);
    return read_line(d, size);
  };
  auto kept = [&](int n, std::string& s) {
    skip_to(n);
    read_string_line(d, s);
  };
  auto flag = [&](int n) {
    skip_to(n);
    return read_flag_line(d);
  };
  auto number = [&](int n) {
    skip_to(n);
    return read_int_line(d);
  };

  kept(2, c.sysop_name);
  c.local_graphics = flag(5);
  kept(29, c.user_file);
  kept(30, c.caller_log);
  kept(31, c.conference_file);
  kept(33, c.download_security);
  kept(41, c.node_status_file);
  kept(47, c.logoff_screen);
  skip_to(52);
  skip_line(d);  // read past, as the other skipped lines; its text is kept
  c.port_line = d.reader.skipped_line;
  kept(56, c.off_hook_command);
  c.ignore_cts = flag(57);
  c.off_hook_after_caller = flag(61);
  c.keep_all_input = flag(71);
  c.sysop_next_after = flag(78);
  c.subscription_check = flag(81);
  c.esc_in_autoenter = flag(82);
  c.keyboard_timeout = number(89);
  c.multi_node = flag(90);
  kept(91, c.node_text);
  c.chat_check_seconds = number(93);
  kept(94, c.board_name);
  c.compressed_ext = text(96, 5);
  for (int i = 0; i < 10; ++i) kept(97 + i, c.sysop_macros[static_cast<size_t>(i)]);
  c.conference_marks = text(107, 41);
  std::string colour_second = text(110, 11);
  std::string colour_first = text(111, 5);
  c.event_set = flag(112);
  skip_to(113);
  c.event_time = read_line_nocomment(d, 8);
  c.event_before = number(114);
  c.event_no_shorten = flag(116);
  c.printer_number = number(119);

  if (colour_first == "1") colour_first = "0;1";
  std::string colour = colour_first + ";" + colour_second;
  if (colour.size() > 12) colour.resize(12);
  d.host.default_colour = colour;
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
