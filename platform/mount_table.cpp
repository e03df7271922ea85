/*
 * Feeds each non-empty line to parse_mountinfo_line and stops at the first that does not parse; an
 * empty result means the table is usable.
 */
#include "platform/mount_table.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/network_mount.h"

namespace wn::platform {

std::string mount_table_problem(const std::string& path) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path + " (" + std::strerror(errno) + ")";
  std::string line;
  int number = 0;
  int entries = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    if (!parse_mountinfo_line(line))
      return path + " line " + std::to_string(number) + " is not a line of a mount table";
    ++entries;
  }
  // A read error ends the loop just as end of file does; bad() tells them apart.
  if (in.bad()) return "cannot read " + path;
  if (entries == 0) return path + " holds no mounts";
  return {};
}

}  // namespace wn::platform
