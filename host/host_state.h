#pragma once
// The call state and the host's records as the door holds them for one call.

#include <cstdint>
#include <string>

#include "host/door_file.h"
#include "host/user_record.h"

namespace wn {

struct HostState {
  // Call state, read across the door.
  bool call_ending = false;   // only ever goes from false to true
  char door_mode = '-';
  bool local_mode = false;
  bool no_pause = false;
  bool serial_via_bios = true;
  std::string program_name;   // at most 20
  std::string config_name;    // at most 50
  std::string system_dir;     // at most 50
  std::string home_dir;       // at most 50

  // The host's records, read once and written back by the door's exit.
  DoorFile door_file;
  UserRecord user;

  // Working values derived from them.
  std::string connect_text;
  bool local_connection = false;
  bool graphics_on = false;
  std::string caller_first_name;
  std::string caller_full_name;
  std::string caller_language;
  int16_t security = 0;
  uint16_t current_conference = 0;
};

}  // namespace wn
