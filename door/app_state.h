#pragma once
// The door's own data for one call: its configuration, the wall, the caller list.

#include "common/door_config.h"

namespace wn {

struct AppState {
  DoorConfig config;
};

}  // namespace wn
