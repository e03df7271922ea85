#include "platform/network_mount.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

namespace wn::platform {
namespace {

// Octal escapes (\040 for a blank) as the table writes names.
std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape needs three characters after the backslash; a shorter or non-octal one is copied
    // as it stands.
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string_view digits = s.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        // For \040 this is 0*64 + 4*8 + 0 = 32, the blank.
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool holds(const std::string& dir, const std::string& path) {
  // The root needs its own case: the test below wants a slash right after dir, and in "/home" the
  // character after "/" is an h.
  if (dir == "/") return true;
  // The prefix must end at a path boundary, so /mnt/a holds /mnt/a and /mnt/a/x but not /mnt/ab.
  return path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/');
}

// statfs's f_type of shared file systems, for a system whose mount table
// cannot be read.
constexpr std::pair<long, const char*> kSharedMagic[] = {
    {0x6969, "NFS"},
    {0xFF534D42, "SMB/CIFS"},
    {0xFE534D42, "SMB/CIFS"},
    {0x517B, "SMB/CIFS"},
    {0x00C36400, "CephFS"},
    {0x65735546, "FUSE"},
    {0x01021997, "network file system (9p)"},
    {0x6B414653, "network file system (afs)"},
};

// Network file systems the door knows no more of than that they are shared.
constexpr std::string_view kOtherShared[] = {"9p",     "afs",      "lustre", "gpfs",
                                             "beegfs", "orangefs", "pvfs2",  "virtiofs"};

}  // namespace

std::optional<MountEntry> mount_holding(const std::string& path, const std::string& mountinfo,
                                        bool& readable) {
  // A file not made yet is looked up by its directory.
  std::string real = path;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (char* r = realpath(path.c_str(), nullptr)) {
    real = r;
    std::free(r);
  } else if (char* d = realpath(dir.c_str(), nullptr)) {
    real = std::string(d) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::free(d);
  }
  std::ifstream table(mountinfo);
  readable = static_cast<bool>(table);
  std::optional<MountEntry> best;
  for (std::string line; std::getline(table, line);) {
    std::optional<MountEntry> e = parse_mountinfo_line(line);
    // The longest mount point wins; of equal ones the later mount.
    if (!e || !holds(e->mount_point, real)) continue;
    if (best && e->mount_point.size() < best->mount_point.size()) continue;
    best = std::move(e);
  }
  return best;
}

std::string shared_name_of(const MountEntry& e) {
  const std::string& t = e.type;
  if (t == "nfs" || t == "nfs4") return "NFS";
  if (t == "cifs" || t == "smb3" || t == "smbfs") return "SMB/CIFS";
  if (t == "ceph" || t == "fuse.ceph-fuse" || t == "fuse.ceph") return "CephFS";
  if (t == "fuse.mfs") return "MooseFS";
  if (t == "fuse.glusterfs") return "GlusterFS";
  if (t.starts_with("fuse.")) return "FUSE (" + t.substr(5) + ")";
  if (t == "fuse") return "FUSE (" + e.source + ")";
  if (std::find(std::begin(kOtherShared), std::end(kOtherShared), t) != std::end(kOtherShared))
    return "network file system (" + t + ")";
  return {};
}

namespace {

// A process's command line, NUL-separated; empty when it is gone. Read with
// plain calls: a process that ends during the read makes a stream throw.
std::string proc_command_line(const char* pid) {
  std::string words;
  const int fd = ::open((std::string("/proc/") + pid + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return words;
  char buf[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) words.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return n < 0 ? std::string() : words;
}

}  // namespace

std::string fuse_client_command_line(const std::string& mount_point) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return {};
  std::string found;
  while (const dirent* e = ::readdir(proc)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    std::string words = proc_command_line(e->d_name);
    while (!words.empty() && words.back() == '\0') words.pop_back();
    const size_t last = words.rfind('\0');
    if (last == std::string::npos || words.substr(last + 1) != mount_point) continue;
    const std::string program = words.substr(0, words.find('\0'));
    if (!program.ends_with("glusterfs")) continue;
    std::replace(words.begin(), words.end(), '\0', '\n');
    found = words;
    break;
  }
  ::closedir(proc);
  return found;
}

std::optional<MountEntry> parse_mountinfo_line(std::string_view line) {
  std::vector<std::string_view> f;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) f.push_back(line.substr(i, j - i));
    i = j;
  }
  // Fields 0 to 5 are fixed and a varying number of optional ones may follow, up to a lone "-".
  // The search starts at 6, so a "-" among the fixed fields is not taken for the separator.
  size_t dash = 6;
  while (dash < f.size() && f[dash] != "-") ++dash;
  // The type and the source must follow the separator; the options after them may be missing.
  if (f.size() < 6 || dash + 2 >= f.size()) return std::nullopt;
  MountEntry e;
  e.mount_point = unescape(f[4]);
  e.type = std::string(f[dash + 1]);
  e.source = unescape(f[dash + 2]);
  e.options = std::string(f[5]);
  // The options after the source go behind the per-mount ones, so in option_map they win when a
  // name occurs in both. "rw,noatime" and "rw,nolock" become "rw,noatime,rw,nolock".
  if (dash + 3 < f.size()) e.options.append(",").append(f[dash + 3]);
  return e;
}

std::string shared_file_system(const std::string& path, const std::string& mountinfo) {
  bool readable = false;
  if (const std::optional<MountEntry> e = mount_holding(path, mountinfo, readable))
    return shared_name_of(*e);
  if (readable) return {};
  struct statfs fs {};
  const size_t slash = path.rfind('/');
  if (::statfs(path.c_str(), &fs) != 0 &&
      ::statfs(slash == std::string::npos ? "." : path.substr(0, slash + 1).c_str(), &fs) != 0)
    return {};
  for (const auto& [magic, name] : kSharedMagic)
    if (static_cast<long>(fs.f_type) == magic) return name;
  return {};
}

bool on_shared_storage(const std::string& path) {
  // File systems of this machine's own disks and memory: reading the whole
  // mount table to learn that costs a start more than the rest of its
  // file look-ups.
  constexpr long kLocalMagic[] = {
      0xEF53,      // ext2, ext3, ext4
      0x58465342,  // XFS
      0x9123683E,  // Btrfs
      0x01021994,  // tmpfs
      0x794C7630,  // overlay
      0xF2F52010,  // F2FS
  };
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) == 0 &&
      std::find(std::begin(kLocalMagic), std::end(kLocalMagic), static_cast<long>(fs.f_type)) !=
          std::end(kLocalMagic))
    return false;
  return !shared_file_system(path).empty();
}

}  // namespace wn::platform
