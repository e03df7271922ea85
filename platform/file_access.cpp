/*
 * Answers come from stat, which follows symbolic links, and, where permission matters, from
 * access, which goes by the real user ID rather than the effective one; no state is kept between
 * calls.
 */
#include "platform/file_access.h"

#include <sys/stat.h>
#include <unistd.h>

namespace wn::platform {
namespace {

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a.log" the slash is at 0 and substr would give an empty string, so the root is named
  // outright; "logs/a.log" gives "logs".
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool is_directory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool may_write(const std::string& path) {
  struct stat st {};
  // Root passes access even on a file of mode 0444, so the write bits are tested as well.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 &&
         access(path.c_str(), W_OK) == 0;
}

AppendAccess append_access(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0)
    return !S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) == 0 ? AppendAccess::append
                                                                   : AppendAccess::denied;
  const std::string dir = directory_of(path);
  // Adding a name to a directory takes both write and search permission on it.
  return is_directory(dir) && access(dir.c_str(), W_OK | X_OK) == 0 ? AppendAccess::create
                                                                    : AppendAccess::denied;
}

std::string device_problem(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "the device " + path + " does not exist";
  if (!S_ISCHR(st.st_mode)) return path + " is not a terminal device";
  if (access(path.c_str(), R_OK | W_OK) != 0)
    return "the door's user may not open " + path + " (give it the device's group, see ls -l " +
           path + ")";
  return {};
}

}  // namespace wn::platform
