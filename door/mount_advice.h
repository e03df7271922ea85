#pragma once
// What the setup check makes of the mount that holds a board's file: each
// option that falls short of what the door's locks and whole-file
// replacements need across machines, what no option can make up for, and
// the advice to mend it. The mount's facts come from platform/network_mount.h.

#include <string>
#include <string_view>
#include <vector>

#include "platform/network_mount.h"

namespace wn {

struct MountFinding {
  // shared_file_system's name for it; empty: storage of this machine alone
  std::string type;
  std::string mount_point;  // where it is mounted
  std::string source;       // what is mounted (server:/export, //server/share)
  // One sentence an option that falls short: what it does to the door and
  // the option to set. None when the mount fits.
  std::vector<std::string> problems;
  // What no option of the door's can make up for: nodes on several
  // machines lose each other's notes there, whatever they do.
  std::vector<std::string> faults;
  // What the door needs of this file system and it gives, for a mount with
  // nothing to mend (empty: nothing more to say).
  std::string fits;
};

// The mount that holds `path` (a Linux path; links followed) in the table
// at `mountinfo` (/proc/self/mountinfo on a running system).
MountFinding network_mount_of(const std::string& path, const std::string& mountinfo);

// The problems of a GlusterFS client for the door, from the command line of
// the glusterfs process that serves the mount (its words one a line; empty
// when no such process was found), and what it needs of the volume, which a
// client cannot see.
std::vector<std::string> gluster_client_problems(std::string_view command_line);

// The problems of a mount's options for the door, by file system type as
// the table names it ("nfs", "nfs4", "cifs", "smb3"); `options` are the
// mount's and the super block's options, comma-separated.
std::vector<std::string> mount_option_problems(std::string_view fs_type, std::string_view options);

}  // namespace wn
