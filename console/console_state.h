#pragma once
// The sysop's console: the status line's page and the watch for other
// nodes' chat requests.

#include <cstdint>

namespace wn {

struct ConsoleState {
  bool status_open = false;        // between open_status_line and close_status_line
  int status_mode = 0;             // page last drawn: 0 normal, 1 help, 2 conferences, 3 caller
  int16_t conference_page = 0;     // first conference of page 2
  bool chat_watch = true;          // cleared by the first chat request shown
  int32_t last_request_check = 0;  // seconds since midnight of the last look
};

}  // namespace wn
