#pragma once
// The serial port driver's state: the rings and the hold flags.

#include <cstdint>

namespace wn {

struct PortState {
  uint8_t port_number = 0;  // 0 = no port
  uint8_t hold_char = 19;
  bool held = false;
};

}  // namespace wn
