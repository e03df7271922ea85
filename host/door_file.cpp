/*
 * Moves the PCBOARD.SYS image between disk and the host state and derives the caller's working
 * values from it. The check reads the file first, stops if it names no caller, and only then
 * copies trimmed fields out. Saving writes as many bytes as the read counted, so it depends on an
 * earlier read. Release blanks part of the image and goes through the same save.
 */
#include "host/door_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_context.h"
#include "util/dates.h"
#include "util/dos_file_layer.h"
#include "util/fatal_error.h"
#include "util/strings.h"

namespace wn {
namespace {

constexpr uint16_t kDoorFileOpenCode = 9990;
constexpr uint16_t kDoorFileCreateCode = 112;

// A fixed field as a working value: trailing blanks and control characters
// removed, then cut.
std::string working_text(const std::string& field, size_t max) {
  std::string s = field;
  trim_right(s);
  if (s.size() > max) s.resize(max);
  return s;
}

}  // namespace

bool names_no_caller(const DoorFile& f) {
  // The two bytes are compared as characters: as a little-endian number two blanks are 8224 and
  // "-1" is 12589, so a numeric test for 0 or -1 would miss both.
  uint8_t r0 = f.primary[DoorFile::kUserRecordNumber];
  uint8_t r1 = f.primary[DoorFile::kUserRecordNumber + 1];
  bool blank_number = (r0 == ' ' && r1 == ' ') || (r0 == '-' && r1 == '1');
  // Zero bytes also count as no caller, so an empty file, which leaves the primary area all zero,
  // is caught here.
  return f.primary[DoorFile::kFullName] <= 32 || blank_number;
}

void read_door_file(HostContext& d) {
  DoorFile& f = d.host.door_file;
  std::fill(f.primary.begin(), f.primary.end(), uint8_t{0});
  int h = open_or_fail(d, d.host.door_sys_name, DosAccess::read, kDoorFileOpenCode);
  int n = dos_read(d, h, f.primary);
  // A failed read must become 0 before the cast, since a negative value would turn into a huge
  // size_t and overrun the array on saving.
  f.door_file_count = n > 0 ? static_cast<size_t>(n) : 0;
  n = dos_read(d, h, f.extension);
  f.door_file_ext_count = n > 0 ? static_cast<size_t>(n) : 0;
  dos_close(d, h);
}

void check_door_file(HostContext& d) {
  read_door_file(d);
  HostState& h = d.host;
  DoorFile& f = h.door_file;
  if (names_no_caller(f)) {
    if (is_ordinary_caller(h.door_mode) || h.door_mode == DoorMode::untimed)
      dos_delete(d, h.door_bat_name);
    fatal_error(d, "Not Logged In or Invalid User Number in PCBOARD.SYS! U=$6W$",
                {.p6w = get_u16(f.primary, DoorFile::kUserRecordNumber)});
  }
  h.local_connection = f.primary[DoorFile::kConnectSpeed] == 'L';
  h.connect_text = working_text(f.connect_speed(), 8);
  h.graphics_on = f.graphics() == 'Y';
  h.caller_first_name = working_text(f.first_name(), 20);
  h.caller_language = working_text(f.language(), 4);
}

void save_door_file(HostContext& d) {
  DoorFile& f = d.host.door_file;
  const UserRecord& u = d.host.user;
  f.set_conference(u.last_conference());
  f.set_conference_number(u.last_conference_word());
  // Replaced whole, never emptied first: the host must find the old door
  // file or the new one, whatever stops the door part way.
  std::vector<uint8_t> bytes(f.primary.begin(),
                             f.primary.begin() + static_cast<std::ptrdiff_t>(f.door_file_count));
  bytes.insert(bytes.end(), f.extension.begin(),
               f.extension.begin() + static_cast<std::ptrdiff_t>(f.door_file_ext_count));
  if (dos_replace_file(d, d.host.door_sys_name, bytes) == 0) return;
  // An unset write_failed means the file could not be created; otherwise the write itself failed,
  // and CX reports the full image size.
  if (!d.util.write_failed) cant_open_error(d, kDoorFileCreateCode);
  error_exit(d, "WRITE FAILURE, FN=$4$ AX=$5W$ CX=$6W$",
             {.p4 = d.util.current_file_name.substr(0, 128),
              .p5w = 0,
              .p6w = static_cast<uint16_t>(bytes.size())});
}

void release_door_file(HostContext& d) {
  auto& p = d.host.door_file.primary;
  // The range covers the record number at 23 and the full name at 84, the two fields
  // names_no_caller tests. It also covers the conference byte at 65, which save_door_file sets
  // again.
  std::fill(p.begin() + DoorFile::kErrorCorrected, p.begin() + DoorFile::kHostLayoutSize,
            uint8_t{' '});
  save_door_file(d);
}

std::string DoorFile::speed_field(std::string_view speed) {
  if (speed.size() <= kSpeedWidth || speed.size() > 12)
    return std::string(speed.substr(0, kSpeedWidth));
  for (char c : speed)
    if (c < '0' || c > '9') return std::string(speed.substr(0, kSpeedWidth));
  // At most 12 digits get here, so stoull cannot overflow.
  const uint64_t n = std::stoull(std::string(speed));
  std::string k = std::to_string(n / 1000) + "K";
  // "115200" gives "115K"; "10000000" gives "10000K", six characters, and so becomes "10M".
  return k.size() <= kSpeedWidth ? k : std::to_string(n / 1000000) + "M";
}

std::string connect_speed_text(const HostState& h) {
  return working_text(h.connect_text.empty() ? h.door_file.connect_speed() : h.connect_text, 8);
}

void make_local_door_file(const platform::Clock& clock, HostState& h) {
  DoorFile& f = h.door_file;
  h.door_mode = DoorMode::local;
  h.connect_text = "Local";
  h.caller_full_name = "SYSOP";
  // Set directly, because the image's own first-name field is not filled here.
  h.caller_first_name = "SYSOP";
  f.set_logon_time(time_text(clock));
  f.set_caller_alarm(true);
  f.set_user_record_number(1);
  h.graphics_on = false;
  f.set_logon_minute(minutes_since_midnight(clock));
  f.set_minutes_allowed(120);
  f.set_conference_minutes(0);
  f.set_credit_minutes(0);
  f.set_prior_minutes(0);
  f.set_graphics('N');
  f.set_full_name("SYSOP");
}

}  // namespace wn
