#include "host/drop_host.h"

#include <algorithm>
#include <array>
#include <string>

#include "host/host_context.h"
#include "platform/environment.h"
#include "util/dates.h"
#include "util/dos_file_layer.h"
#include "util/fatal_error.h"
#include "util/mbf.h"
#include "util/strings.h"

namespace wn {
namespace {

constexpr uint16_t kDropFileOpenCode = 9990;
constexpr int16_t kUnlimitedK = 32767;

// Negative input becomes 0 rather than staying the -1 that marks a blank: times_on -1 is stored as
// 0, and 40000 as 32767.
int16_t to_i16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, 0, 32767)); }
uint8_t to_u8(int32_t v) { return static_cast<uint8_t>(std::clamp<int32_t>(v, 0, 255)); }

// The multiplication is done in double because the byte count can pass 32 bits: 3000000 K is
// 3072000000 bytes.
UserRecord::Mbf8 kilobytes_as_bytes(int32_t k) {
  MbfDouble m = double_to_mbf_double(static_cast<double>(k) * 1024.0);
  UserRecord::Mbf8 out{};
  std::copy(m.begin(), m.end(), out.begin());
  return out;
}

// A name with no blank is returned whole, since find then gives npos.
std::string first_word(const std::string& name) { return name.substr(0, name.find(' ')); }

// The line a drop file names for the caller, in COMDEV's forms. A DOOR32.SYS
// socket (comm type 2) is one whose telnet the host keeps doing: it has
// negotiated with the caller, decodes what the caller sends and escapes
// what the door sends, so the door passes bytes as they are. A host that
// hands over a raw telnet connection says so by COMDEV=telnet:N.
std::string line_of(const DropFacts& f) {
  if (f.kind != DropKind::door32 || f.comm == CommType::local || f.handle < 0) return {};
  return "fd:" + std::to_string(f.handle);
}

// The caller's line: COMDEV as the host set it, else the file's own.
// Whether the caller is on a line at all (else at the console).
bool take_caller_line(HostState& h, const DropFacts& f, const std::string& comdev) {
  h.line_choice = comdev.empty() ? line_of(f) : comdev;
  const bool on_line = !h.line_choice.empty() || (f.comm == CommType::serial);
  h.port_number = on_line ? static_cast<int16_t>(std::clamp<int32_t>(f.com_port, 1, 8)) : 0;
  return on_line;
}

// The door-file image: spaces, then what the file gives.
void fill_door_file(DoorFile& df, const DropFacts& f, bool on_line, const platform::Clock& clock) {
  std::fill(df.primary.begin(), df.primary.end(), uint8_t{' '});
  df.door_file_count = 0;  // never written back
  df.door_file_ext_count = 0;
  df.set_display(f.display);
  df.set_printer(f.printer);
  df.set_page_bell(f.page_bell);
  df.set_caller_alarm(f.caller_alarm);
  df.set_error_corrected(f.error_corrected);
  df.set_graphics(f.graphics);
  df.set_connect_speed(on_line ? DoorFile::speed_field(f.baud) : "Local");
  df.set_dte_speed(DoorFile::speed_field(f.dte_speed.empty() ? f.baud : f.dte_speed));
  df.set_user_record_number(1);
  df.set_first_name(first_word(f.real_name));
  df.set_full_name(f.real_name);
  df.set_logon_time(time_text(clock));
  df.set_logon_minute(minutes_since_midnight(clock));
  df.set_prior_minutes(0);
  df.set_minutes_allowed(to_i16(f.minutes_left));
  df.set_conference_minutes(0);
  df.set_credit_minutes(0);
  df.set_minutes_left(to_i16(f.minutes_left));
  df.set_k_allowed(f.k_limit < 0 || f.k_limit >= kUnlimitedK ? kUnlimitedK
                                                             : static_cast<int16_t>(f.k_limit));
  df.set_node(to_u8(f.node));
  df.set_language("");
}

// The user record: spaces in its texts, what the file gives in its fields.
void fill_user_record(UserRecord& u, const DropFacts& f) {
  u = UserRecord{};
  u.set_user_name(f.real_name);
  u.set_city(f.city);
  u.set_password("");
  u.set_home_phone(f.home_phone);
  u.set_data_phone(f.data_phone);
  u.set_last_date_on(f.last_date_on);
  u.set_last_time_on(f.last_time_on);
  u.set_expert(f.expert ? 'Y' : 'N');
  u.set_last_dir_scan("");
  u.set_comment1("");
  u.set_comment2("");
  u.set_expiry_date(f.expiry_date.empty() ? "000000" : f.expiry_date);
  u.set_security_level(to_u8(f.security));
  u.set_times_on(to_i16(f.times_on));
  u.set_page_length(f.page_length < 0 ? uint8_t{23} : to_u8(f.page_length));
  u.set_uploads(to_i16(f.uploads));
  u.set_downloads(to_i16(f.downloads));
  if (f.day_k >= 0) u.set_day_bytes(kilobytes_as_bytes(f.day_k));
  if (f.upload_k >= 0) u.set_total_ul_bytes(kilobytes_as_bytes(f.upload_k));
  if (f.download_k >= 0) u.set_total_dl_bytes(kilobytes_as_bytes(f.download_k));
}

// The working values the screens and macros read.
void take_working_values(HostState& h, const DropFacts& f, bool on_line) {
  h.local_connection = !on_line;
  h.connect_text = cut(on_line ? f.baud : std::string("Local"), 8);
  h.dte_text = cut(f.dte_speed.empty() ? f.baud : f.dte_speed, 8);
  h.graphics_on = f.graphics == 'Y';
  h.seven_bit = f.graphics == '7';
  h.caller_full_name = cut(f.real_name, 30);
  h.caller_first_name = cut(first_word(f.real_name), 20);
  h.caller_language.clear();
  h.security = to_i16(f.security);
  h.current_conference = 0;
}

// The host's settings, as far as the file tells them.
void take_host_settings(HostState& h, const DropFacts& f) {
  PcbConfig& c = h.pcb;
  std::string log = std::move(c.caller_log);
  c = PcbConfig{};
  c.caller_log = std::move(log);
  c.sysop_name = f.sysop_name;
  c.node_text = std::to_string(f.node);
  c.multi_node = true;  // the node goes with every caller entry and log line
  c.event_time = cut(f.event_time, 7);
  h.pcboard_read = true;
}

// What the file does not tell.
void note_missing_facts(HostState& h, const DropFacts& f) {
  h.missing_facts = 0;
  for (Fact lacking : {Fact::call_count, Fact::conference, Fact::board_name})
    h.set_lacking(lacking);
  auto lacks_if = [&](bool lacking, Fact fact) {
    if (lacking) h.set_lacking(fact);
  };
  lacks_if(f.city.empty(), Fact::city);
  lacks_if(f.home_phone.empty(), Fact::home_phone);
  lacks_if(f.data_phone.empty(), Fact::data_phone);
  lacks_if(f.times_on < 0, Fact::times_on);
  lacks_if(f.last_date_on.empty(), Fact::last_date_on);
  lacks_if(f.last_time_on.empty(), Fact::last_time_on);
  lacks_if(f.expiry_date.empty(), Fact::expiry_date);
  lacks_if(f.uploads < 0 || f.downloads < 0, Fact::file_counts);
  lacks_if(f.upload_k < 0 || f.download_k < 0, Fact::byte_totals);
  lacks_if(f.day_k < 0, Fact::day_bytes);
  lacks_if(f.k_limit < 0, Fact::byte_limit);
  lacks_if(f.event_time.empty(), Fact::event);
  lacks_if(f.sysop_name.empty(), Fact::sysop_name);
}

}  // namespace

std::string own_log_name(std::string_view config_name) {
  const size_t end = config_name.find_last_of("\\/:");
  const std::string_view dir = end == std::string_view::npos ? "" : config_name.substr(0, end + 1);
  return std::string(dir) + "WALLNOTE.LOG";
}

std::string line_named_by(const HostState& h, std::string_view comdev_set, std::string_view line) {
  if (!comdev_set.empty() || !h.from_drop_file()) return "COMDEV=" + std::string(line);
  return std::string(line) + " from " + std::string(drop_kind_name(h.drop_kind)) + ", COMDEV unset";
}

void read_drop_file(HostContext& d) {
  HostState& h = d.host;
  int handle = open_or_fail(d, h.drop_file_name, DosAccess::read, kDropFileOpenCode);
  std::string bytes;
  std::array<uint8_t, 4096> chunk{};
  while (bytes.size() < kDropFileMaxBytes) {
    int n = dos_read(d, handle, chunk);
    if (n <= 0) break;
    bytes.append(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(n));
  }
  dos_close(d, handle);

  DropParse parse = parse_drop_file(h.drop_kind, bytes);
  if (!parse.ok()) {
    fatal_error(
        d, "Drop file $3$, line $5W$ " + parse.error,
        {.p3 = h.drop_file_name.substr(0, 128), .p5w = static_cast<uint16_t>(parse.error_line)});
  }
  const std::string comdev = platform::get_env("COMDEV").value_or("");
  const DropFacts& f = parse.facts;
  if (comdev.empty() && f.kind == DropKind::door32 && f.comm != CommType::local &&
      !f.handle_problem.empty()) {
    d.util.stop_hint =
        "set COMDEV to the caller's line: a host that hands no descriptor over (ENiGMA never "
        "can) gives the caller by COMDEV=stdio, or COMDEV=tcp:127.0.0.1:PORT for a port it "
        "listens on";
    fatal_error(d, "Drop file $3$, line 2 " + f.handle_problem + " and COMDEV is unset",
                {.p3 = h.drop_file_name.substr(0, 128)});
  }
  take_drop_facts(d.clock, d.host, f, comdev);
}

void take_drop_facts(const platform::Clock& clock, HostState& h, const DropFacts& f,
                     const std::string& comdev) {
  h.drop_kind = f.kind;
  const bool on_line = take_caller_line(h, f, comdev);
  fill_door_file(h.door_file, f, on_line, clock);
  fill_user_record(h.user, f);
  take_working_values(h, f, on_line);
  take_host_settings(h, f);
  note_missing_facts(h, f);
}

}  // namespace wn
