#pragma once
// Terminal output state: one instance for the whole door run.

#include <array>
#include <cstdint>
#include <string>

namespace wn {

// The message parameters $2$ .. $8S$ of the macro table.
struct MessageParams {
  std::string p2, p3, p4;    // text, at most 128
  uint16_t p5w = 0, p6w = 0; // shown unsigned
  int32_t p7l = 0;
  std::array<uint8_t, 4> p8s{};  // MBF single
};

struct OutputState {
  int16_t line_count = 0;
  std::string current_line;    // at most 255
  std::string current_colour;  // at most 30
  std::string key_stash;       // at most 255
  bool capture_on = false;
  bool cursor_moved = false;
  MessageParams params;
};

}  // namespace wn
