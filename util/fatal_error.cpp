#include "util/fatal_error.h"

#include <cstdio>
#include <string>

#include "util/process_exit.h"

namespace wn {

void report_output(Door&, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void pause_15_seconds(Door& d) {
  report_output(d, "(15 second delay) Press (Enter): \a\a");
}

void fatal_error(Door& d, std::string_view message) {
  report_output(d, std::string(message.substr(0, 255)));
  pause_15_seconds(d);
  throw ProcessExit{99};
}

void error_exit(Door& d, std::string_view message) {
  fatal_error(d, std::string("Error: ") + std::string(message));
}

void cant_open_error(Door& d, uint16_t code) {
  error_exit(d, "[" + std::to_string(code) + "] Can't open: " + d.util.current_file_name);
}

}  // namespace wn
