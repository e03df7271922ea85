#pragma once
// Boards whose nodes run on several machines share the board's directory
// over a network file system. The door keeps nodes from losing each other's
// changes by an exclusive lock on each file it rewrites (flock) and by
// replacing the file whole (a new file renamed over the old one); both hold
// across machines only when the mount sends locks to the server and does
// not let a cached name or attribute hide another machine's replacement.
// This looks a file's mount up in a mount table (/proc/self/mountinfo's
// format) and names each option that falls short.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wn::platform {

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

inline constexpr const char* kSystemMountTable = "/proc/self/mountinfo";

// The one answer to whether `path` (a file, made or not, or a directory) is
// on storage other machines may share, by which both the call and the check
// decide: a network, distributed or FUSE file system holds it in the mount
// table at `mountinfo`. Its name as the check shows it ("NFS", "SMB/CIFS",
// "CephFS", "MooseFS", "GlusterFS", "FUSE (NAME)", "network file system
// (TYPE)"), empty for storage of this machine alone. Where the table cannot
// be read, the file system's type as statfs tells it.
std::string shared_file_system(const std::string& path,
                               const std::string& mountinfo = kSystemMountTable);
// shared_file_system's answer from the system's table, without reading the
// table for a file system statfs names as one of this machine's disks
// (ext4, XFS, Btrfs, tmpfs, ...): the table would say the same.
bool on_shared_storage(const std::string& path);

// One line of a mount table: ID PARENT MAJ:MIN ROOT MOUNT_POINT OPTIONS
// [OPTIONAL...] - TYPE SOURCE SUPER_OPTIONS, names with octal escapes
// (\040 a blank). Nothing for a line of another shape.
struct MountEntry {
  std::string mount_point;
  std::string type;
  std::string source;
  std::string options;  // the mount's and the super block's, comma-separated
};
std::optional<MountEntry> parse_mountinfo_line(std::string_view line);

// The mount that holds `path` (a Linux path; links followed) in the table
// at `mountinfo` (/proc/self/mountinfo on a running system).
MountFinding network_mount_of(const std::string& path, const std::string& mountinfo);

// The problems of a GlusterFS client for the door, from the command line of
// the glusterfs process that serves the mount (its words one a line; empty
// when no such process was found), and what it needs of the volume, which a
// client cannot see.
std::vector<std::string> gluster_client_problems(std::string_view command_line);

// The command line of the process serving the FUSE mount at `mount_point`
// (its words one a line), empty when none is found.
std::string fuse_client_command_line(const std::string& mount_point);

// The problems of a mount's options for the door, by file system type as
// the table names it ("nfs", "nfs4", "cifs", "smb3"); `options` are the
// mount's and the super block's options, comma-separated.
std::vector<std::string> mount_option_problems(std::string_view fs_type, std::string_view options);

}  // namespace wn::platform
