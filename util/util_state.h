#pragma once
// State of the DOS file layer, the record reader and the fatal stop.

#include <array>
#include <cstdint>
#include <string>

namespace wn {

struct UtilState {
  bool write_failed = false;
  std::string current_file_name;
  int retry_count = 5;
  bool record_file_eof = false;
  bool debug_on = false;

  // The DOS file layer.
  uint16_t last_dos_error = 0;           // of the last failed DOS call
  int32_t file_position = 0;             // returned by the last seek
  std::array<std::string, 11> handle_names;  // by DOS handle, 2..10 recorded

  // More descriptors that end a released time slice early (-1 when none);
  // the caller's line and the local keyboard are always watched.
  std::array<int, 2> wake_fds{-1, -1};
};

}  // namespace wn
