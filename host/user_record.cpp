#include "host/user_record.h"

#include <string>

#include "host/host_context.h"
#include "platform/cached_pages.h"
#include "platform/dos_path.h"
#include "util/dates.h"
#include "util/dos_file_layer.h"
#include "util/mbf.h"
#include "util/strings.h"

namespace wn {
namespace {

// The record's place in the user file; a record number of 0 or below gives
// a place past any file, which the record read reports.
uint16_t record_index(const HostContext& d) {
  return static_cast<uint16_t>(d.host.door_file.user_record_number() - 1);
}

}  // namespace

void load_user(HostContext& d) {
  HostState& h = d.host;
  UserRecord& u = h.user;
  // Another machine's host may have changed the record a moment ago: it is
  // read as the file system holds it, for the door writes it back whole.
  if (const platform::ResolvedPath r = platform::resolve_dos_path(h.pcb.user_file); !r.error)
    platform::drop_cached_pages(r.path);
  read_record_at(d, h.pcb.user_file, record_index(d), u.bytes);

  std::string expiry = u.expiry_date();
  bool expired = h.pcb.subscription_check && expiry[0] != '0' && expiry < date_yymmdd(d.clock);
  h.security = expired ? u.expired_security() : u.security_level();

  uint8_t last = u.last_conference();
  h.current_conference = (last != 0 && last != 255) ? int16_t{last} : u.last_conference_word();

  std::string full = h.door_file.full_name();
  trim_right(full);
  h.caller_full_name = full.substr(0, 30);
}

void write_user_record(HostContext& d) {
  write_record_at(d, d.host.pcb.user_file, record_index(d), d.host.user.bytes);
}

int32_t k_bytes_left(const DoorFile& f, const UserRecord& u) {
  int16_t k_allowed = f.k_allowed();
  auto day_mbf = u.day_bytes();
  int32_t day = k_allowed == 32767 ? 0 : mbf_double_to_long(day_mbf);
  // 32-bit arithmetic as the figure was always formed: wraps, never traps.
  uint32_t total = (static_cast<uint32_t>(int32_t{k_allowed}) + u.earned_k()) * 1024u;
  int32_t left = static_cast<int32_t>(total - static_cast<uint32_t>(day)) / 1024;
  if (left < 0) return 0;
  if (left >= 65535) return 65535;
  return left;
}

}  // namespace wn
