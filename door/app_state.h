#pragma once
// The door's own data for one call: its configuration, the wall, the caller list.

#include <array>
#include <string>

#include "common/door_config.h"
#include "door/caller_list_state.h"

namespace wn {

struct AppState {
  DoorConfig config;

  // The wall: slots 1..40 are wall[0..39]. Slots 1..wall_count hold the
  // newest wallnotes of WALLNOTE.DAT, oldest first; slot wall_count + 1
  // takes a new wallnote.
  static constexpr int kWallSlots = 40;
  std::array<std::string, kWallSlots> wall;  // each at most 255
  int wall_count = 0;

  // The last-callers list (open_caller_list, show_and_update_last_callers).
  CallerListState callers;
};

}  // namespace wn
