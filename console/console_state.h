#pragma once
// The sysop's console: the status line's page and the watch for other
// nodes' chat requests.

#include <cstdint>

namespace wn {

// The status line's pages; the sysop's Home, PgUp and PgDn turn to them.
enum class StatusMode : uint8_t { normal, help, conferences, caller };

struct ConsoleState {
  bool status_open = false;                     // between open_status_line and close_status_line
  StatusMode status_mode = StatusMode::normal;  // page last drawn
  int16_t conference_page = 0;                  // first conference of page 2
  bool chat_watch = true;                       // cleared by the first chat request shown
  int32_t last_request_check = 0;               // seconds since midnight of the last look
  bool node_file_logged = false;                // the node status file's failure is logged
};

}  // namespace wn
