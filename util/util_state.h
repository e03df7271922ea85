#pragma once
// State of the DOS file layer, the record reader and the fatal stop.

#include <string>

namespace wn {

struct UtilState {
  bool write_failed = false;
  std::string current_file_name;
  int retry_count = 5;
  bool record_file_eof = false;
  bool debug_on = false;
};

}  // namespace wn
