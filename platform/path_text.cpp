/*
 * Splits a path at its last slash without normalising it: "a/b/" gives directory "a/b" and an
 * empty base.
 */
#include "platform/path_text.h"

namespace wn::platform {

std::string directory_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string base_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace wn::platform
