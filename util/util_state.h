#pragma once
// State of the DOS file layer, the record reader and the fatal stop.

#include <array>
#include <cstdint>
#include <string>

namespace wn {

// The message parameters $2$ .. $8S$ of the macro table.
struct MessageParams {
  std::string p2, p3, p4;     // text, at most 128
  uint16_t p5w = 0, p6w = 0;  // shown unsigned
  int32_t p7l = 0;
  std::array<uint8_t, 4> p8s{};  // MBF single
};

struct UtilState {
  MessageParams params;
  bool write_failed = false;
  std::string current_file_name;
  int retry_count = 5;
  bool record_file_eof = false;
  bool debug_on = false;

  // The DOS file layer.
  uint16_t last_dos_error = 0;               // of the last failed DOS call
  int32_t file_position = 0;                 // returned by the last seek
  std::array<std::string, 11> handle_names;  // by DOS handle, 2..10 recorded

  // More descriptors that end a released time slice early (-1 when none);
  // the caller's line and the local keyboard are always watched.
  std::array<int, 2> wake_fds{-1, -1};
};

}  // namespace wn
