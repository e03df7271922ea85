#pragma once
// State of the DOS file layer, the record reader and the fatal stop.

#include <array>
#include <cstdint>
#include <string>

#include "util/message_params.h"

namespace wn {

struct UtilState {
  // Those of the last message shown with parameters (util/message_params.h).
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

  // Why the door stops, beyond the stop's own message, in words for the
  // sysop (a Linux path, the setting to change). Set just before a stop.
  std::string stop_hint;
  // What whoever started the door reads on standard error once the door has
  // let go of the terminal: the stop's message and hint, or the usage.
  std::string stop_report;

  // More descriptors that end a released time slice early (-1 when none);
  // the caller's line and the local keyboard are always watched.
  std::array<int, 2> wake_fds{-1, -1};
};

}  // namespace wn
