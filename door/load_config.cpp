/*
 * Loads the door's configuration record and applies the settings that must be settled before the
 * call goes on. Unless the host is a drop-file one, load_config first takes the message base from
 * conference 0. read_config_record then fills the record, and a missing or short file ends in the
 * run-time error stop. Forced graphics, the caller list and the random designs come last because
 * they depend on that record.
 */
#include "door/load_config.h"

#include <cstdint>
#include <random>
#include <string>

#include "door/caller_list.h"
#include "door/door.h"
#include "host/conference.h"
#include "platform/dos_files.h"
#include "session/hooks.h"
#include "terminal/output.h"
#include "util/dos_file_layer.h"
#include "util/runtime_error.h"

namespace wn {
void read_config_record(UtilContext& d, DoorConfig& config) {
  d.util.current_file_name = kConfigFileName;
  const int handle = dos_open_unless_missing(d, kConfigFileName);
  if (handle == -1) runtime_error_exit(d, kRuntimeFileNotFound);
  auto bytes = config.bytes();
  size_t got = 0;
  int e = platform::file_read(handle, bytes, got);
  // Closed before the checks, since neither error exit comes back here.
  dos_close(d, handle);
  if (e) file_fault_exit(d, kRuntimeReadError, kConfigFileName, {});
  if (got < bytes.size())
    file_fault_exit(d, kRuntimeReadError, kConfigFileName,
                    "holds " + std::to_string(got) + " bytes, not the " +
                        std::to_string(bytes.size()) +
                        " of a configuration record; run wallset to write it");
}

void load_config(Door& d) {
  // Conferences are the host tree's; a drop-file host has none to read.
  if (!d.host.from_drop_file()) {
    build_confinfo(d);
    read_conference(d, 0);
    d.host.message_base = d.host.conference.message_base();
  }

  read_config_record(d, d.app.config);
  DoorConfig& config = d.app.config;

  if (config.force_graphics() && !d.host.graphics_on) {
    new_line(d);
    display_line(d, "The SysOp requires that Ansi be used.");
    d.host.door_file.set_graphics('Y');
    d.host.graphics_on = true;
    display_line(d, "@X09Ansi graphics enabled.");
  }

  if (config.show_callers()) open_caller_list(d);

  if (config.stats_design() == 5 || config.header_type() == 4) {
    platform::DosDateTime t = d.clock.now();
    // Seeded with the hundredths of a second since midnight: 01:02:03.04 gives 372304. The drawn
    // values replace 5 and 4 in the record in memory, so the choice holds for this call.
    std::mt19937 random(
        static_cast<uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths));
    if (config.stats_design() == 5)
      config.set_stats_design(
          static_cast<int16_t>(std::uniform_int_distribution<int>(1, 4)(random)));
    if (config.header_type() == 4)
      config.set_header_type(
          static_cast<int16_t>(std::uniform_int_distribution<int>(1, 3)(random)));
  }
}

}  // namespace wn
