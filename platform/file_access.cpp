/*
 * Judges access to a path from stat, access and the process's user and group ids, and words the
 * remedy when writing is refused. The functions share no state and look at the file system anew on
 * each call, so an answer holds only for that moment. stat follows links, so a link is judged by
 * its target.
 */
#include "platform/file_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/path_text.h"

namespace wn::platform {
namespace {

// Copies the name out, since a later getpwuid call may overwrite the record; a uid without an
// entry is shown as its number.
std::string user_name(uid_t uid) {
  if (const passwd* p = getpwuid(uid)) return p->pw_name;
  return std::to_string(uid);
}

std::string group_name(gid_t gid) {
  if (const group* g = getgrgid(gid)) return g->gr_name;
  return std::to_string(gid);
}

bool in_group(gid_t gid) {
  // Tested apart because getgroups need not list the effective group.
  if (getegid() == gid) return true;
  const int n = getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(n));
  const int got = getgroups(n, groups.data());
  for (int k = 0; k < got; ++k)
    if (groups[static_cast<size_t>(k)] == gid) return true;
  return false;
}

}  // namespace

// Picks the smallest change that fits: the owner needs u+w, a group member g+w, anyone else a new
// owner or group. For a root:root file of mode 0444 and user bbs it offers chown bbs with chmod
// u+w, or chgrp with chmod g+w; mode 0644 drops the u+w.
std::string write_advice(const std::string& path) {
  std::string target = path;
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) {
    target = directory_of(path);
    if (stat(target.c_str(), &st) != 0) return {};
  }
  const std::string what = S_ISDIR(st.st_mode) ? "the directory " : "";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  const std::string door_user = user_name(geteuid());
  const std::string door_group = group_name(getegid());
  std::string s = what + target + " is owned by " + user_name(st.st_uid) + ":" +
                  group_name(st.st_gid) + " (mode " + mode + "), the door runs as " + door_user +
                  " (group " + door_group + "): ";
  if (st.st_uid == geteuid()) return s + "chmod u+w " + target;
  if (in_group(st.st_gid)) return s + "chmod g+w " + target;
  s += "chown " + door_user + " " + target;
  if ((st.st_mode & 0200) == 0) s += " and chmod u+w " + target;
  return s + ", or chgrp " + door_group + " " + target + " and chmod g+w " + target;
}

bool exists_but_closed(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), R_OK | W_OK) != 0;
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The mode bits are tested as well because access grants root writing even on a file of mode 0444.
bool may_write(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 &&
         access(path.c_str(), W_OK) == 0;
}

AppendAccess append_access(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0)
    return !S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) == 0 ? AppendAccess::append
                                                                   : AppendAccess::denied;
  // Making a file needs both write and search permission on its directory.
  const std::string dir = directory_of(path);
  return is_directory(dir) && access(dir.c_str(), W_OK | X_OK) == 0 ? AppendAccess::create
                                                                    : AppendAccess::denied;
}

// The checks run in order and the first that fails is the one reported.
DeviceFault line_device_fault(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return DeviceFault::missing;
  if (!S_ISCHR(st.st_mode)) return DeviceFault::not_a_device;
  if (access(path.c_str(), R_OK | W_OK) != 0) return DeviceFault::not_permitted;
  return DeviceFault::none;
}

}  // namespace wn::platform
