/*
 * Wraps the process environment and working directory calls so that callers get owned strings
 * instead of C buffers.
 */
#include "platform/environment.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace wn::platform {

std::optional<std::string> get_env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string current_directory() {
  std::string buf(256, '\0');
  for (;;) {
    if (getcwd(buf.data(), buf.size())) {
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return buf;
    }
    // ERANGE means only that the buffer is too small, so it doubles and retries; other failures,
    // such as a deleted directory, yield the root.
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
}

bool change_directory(std::string_view path) { return chdir(std::string(path).c_str()) == 0; }

}  // namespace wn::platform
