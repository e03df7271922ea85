#pragma once
// The caller's typed-ahead words and the state of the key waits.

#include <cstdint>
#include <string>

namespace wn {

struct InputState {
  std::string command_buffer;  // at most 255
  std::string input_word;      // at most 255
  int16_t input_value = 0;
};

}  // namespace wn
