#pragma once
// Boards whose nodes run on several machines share the board's directory
// over a network file system. The door keeps nodes from losing each other's
// changes by an exclusive lock on each file it rewrites (flock) and by
// replacing the file whole (a new file renamed over the old one); both hold
// across machines only when the mount sends locks to the server and does
// not let a cached name or attribute hide another machine's replacement.
// This looks a file's mount up in a mount table (/proc/self/mountinfo's
// format); what the check makes of it is door/mount_advice.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wn::platform {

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

// The mount in the table at `mountinfo` that holds `path` (a Linux path;
// links followed; a file not made yet by its directory), or nothing;
// `readable` says whether the table could be read at all.
std::optional<MountEntry> mount_holding(const std::string& path, const std::string& mountinfo,
                                        bool& readable);
// shared_file_system's name for a mount's type; empty for storage of this
// machine alone.
std::string shared_name_of(const MountEntry& e);

// The command line of the process serving the FUSE mount at `mount_point`
// (its words one a line), empty when none is found.
std::string fuse_client_command_line(const std::string& mount_point);

}  // namespace wn::platform
