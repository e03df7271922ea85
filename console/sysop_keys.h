#pragma once
// The sysop's extended keys on the local keyboard.

#include <cstdint>

namespace wn {
struct ConsoleContext;

// Handles one extended local key; `scan` is the PC scan code that followed the 0.
void sysop_key(ConsoleContext& d, uint8_t scan);

}  // namespace wn
