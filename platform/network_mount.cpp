#include "platform/network_mount.h"

#include <dirent.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace wn::platform {
namespace {

// Octal escapes (\040 for a blank) as the table writes names.
std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string_view digits = s.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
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

// name -> value ("" for a bare flag); later options win.
std::map<std::string, std::string> option_map(std::string_view options) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  while (i <= options.size()) {
    size_t comma = options.find(',', i);
    if (comma == std::string_view::npos) comma = options.size();
    std::string_view item = options.substr(i, comma - i);
    if (!item.empty()) {
      size_t eq = item.find('=');
      out[std::string(item.substr(0, eq))] =
          eq == std::string_view::npos ? std::string() : std::string(item.substr(eq + 1));
    }
    i = comma + 1;
  }
  return out;
}

bool holds(const std::string& dir, const std::string& path) {
  if (dir == "/") return true;
  return path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/');
}

// The seconds a value of the option means, or -1 when it is not given.
long seconds(const std::map<std::string, std::string>& o, const char* name) {
  auto it = o.find(name);
  if (it == o.end()) return -1;
  return std::strtol(it->second.c_str(), nullptr, 10);
}

std::vector<std::string> nfs_problems(const std::map<std::string, std::string>& o) {
  std::vector<std::string> p;
  auto has = [&](const char* name) { return o.count(name) != 0; };
  auto value = [&](const char* name) {
    auto it = o.find(name);
    return it == o.end() ? std::string() : it->second;
  };
  if (has("nolock"))
    p.push_back(
        "nolock keeps the door's locks on this machine, so nodes on other machines saving at "
        "once can lose each other's changes; mount without nolock");
  const std::string local = value("local_lock");
  if (!has("nolock") && (local == "flock" || local == "all"))
    p.push_back("local_lock=" + local +
                " keeps the door's locks (flock) on this machine, so nodes on other machines "
                "saving at once can lose each other's changes; set local_lock=none");
  if (value("lookupcache") != "none")
    p.push_back("file names are cached (lookupcache=" +
                (has("lookupcache") ? value("lookupcache") : std::string("all")) +
                "), so a node may open a file another machine has already replaced; set "
                "lookupcache=none");
  const bool no_attribute_cache = has("noac") ||
                                  (seconds(o, "acregmax") == 0 && seconds(o, "acdirmax") == 0) ||
                                  seconds(o, "actimeo") == 0;
  if (!no_attribute_cache)
    p.push_back(
        "attributes are cached (up to 60 seconds for a directory by default), so a "
        "directory another machine changed may look unchanged; set actimeo=0 (or noac)");
  if (has("nocto"))
    p.push_back(
        "nocto lets an open use what an earlier open saw, not what another machine wrote "
        "since; mount without nocto");
  return p;
}

std::vector<std::string> smb_problems(const std::map<std::string, std::string>& o) {
  std::vector<std::string> p;
  if (o.count("nobrl"))
    p.push_back(
        "nobrl keeps the door's locks on this machine, so nodes on other machines saving at "
        "once can lose each other's changes; mount without nobrl");
  auto cache = o.find("cache");
  if (cache != o.end() && cache->second == "loose")
    p.push_back(
        "cache=loose lets this machine read contents another machine has replaced; set "
        "cache=strict (the default) or cache=none");
  long timeout = seconds(o, "actimeo");
  if (timeout < 0) {
    const long files = seconds(o, "acregmax"), dirs = seconds(o, "acdirmax");
    timeout = files < 0 && dirs < 0 ? 1 : std::max(files, dirs);
  }
  if (timeout != 0)
    p.push_back("names and attributes are cached for up to " + std::to_string(timeout) + " second" +
                (timeout == 1 ? "" : "s") +
                ", so a node may open a file another machine has already replaced; set "
                "actimeo=0");
  return p;
}

// FUSE file systems whose locks never leave this machine.
constexpr std::string_view kLocalLockFuse[] = {"sshfs", "s3fs",      "rclone", "gcsfuse",
                                               "davfs", "curlftpfs", "goofys"};

// The seconds of "--NAME=N" (or "--NAME" and "N" on the next line) in a
// command line, or -1 when it is not given.
long option_seconds(std::string_view command_line, std::string_view name) {
  const std::string flag = "--" + std::string(name);
  bool next_is_value = false;
  size_t i = 0;
  while (i < command_line.size()) {
    size_t end = command_line.find('\n', i);
    if (end == std::string_view::npos) end = command_line.size();
    const std::string_view word = command_line.substr(i, end - i);
    if (next_is_value) return std::strtol(std::string(word).c_str(), nullptr, 10);
    if (word == flag) next_is_value = true;
    if (word.size() > flag.size() && word.substr(0, flag.size() + 1) == flag + "=")
      return std::strtol(std::string(word.substr(flag.size() + 1)).c_str(), nullptr, 10);
    i = end + 1;
  }
  return -1;
}

}  // namespace

std::vector<std::string> gluster_client_problems(std::string_view command_line) {
  std::vector<std::string> p;
  if (command_line.empty())
    p.push_back(
        "no glusterfs process serving this mount was found, so its cache times could not be "
        "read; the door waits out names and attributes cached up to 2 seconds (the client's "
        "default is 1)");
  for (const char* option : {"entry-timeout", "attribute-timeout"}) {
    const long s = option_seconds(command_line, option);
    if (s > 2)
      p.push_back(std::string("the client keeps names and attributes for ") + std::to_string(s) +
                  " seconds (" + option +
                  "), longer than the door waits for another machine's replacement to show; "
                  "mount with " +
                  option + "=1 or less");
  }
  p.push_back(
      "a client cannot see the volume's own options: keep performance.md-cache-timeout at "
      "2 seconds or less (default 1) and performance.quick-read-max-file-size below 1MB "
      "(default 64KB), or a node may read a file another machine has already replaced");
  return p;
}

std::string fuse_client_command_line(const std::string& mount_point) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return {};
  std::string found;
  while (const dirent* e = ::readdir(proc)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    std::ifstream f(std::string("/proc/") + e->d_name + "/cmdline", std::ios::binary);
    std::string words((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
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

std::vector<std::string> mount_option_problems(std::string_view fs_type, std::string_view options) {
  const auto o = option_map(options);
  if (fs_type == "nfs" || fs_type == "nfs4") return nfs_problems(o);
  if (fs_type == "cifs" || fs_type == "smb3" || fs_type == "smbfs") return smb_problems(o);
  return {};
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
  size_t dash = 6;
  while (dash < f.size() && f[dash] != "-") ++dash;
  if (f.size() < 6 || dash + 2 >= f.size()) return std::nullopt;
  MountEntry e;
  e.mount_point = unescape(f[4]);
  e.type = std::string(f[dash + 1]);
  e.source = unescape(f[dash + 2]);
  e.options = std::string(f[5]);
  if (dash + 3 < f.size()) e.options.append(",").append(f[dash + 3]);
  return e;
}

namespace {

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

// The mount in `mountinfo` that holds `path`, or nothing; `readable` says
// whether the table could be read at all.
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

}  // namespace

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

MountFinding network_mount_of(const std::string& path, const std::string& mountinfo) {
  bool readable = false;
  const std::optional<MountEntry> best = mount_holding(path, mountinfo, readable);
  MountFinding m;
  if (!best && !readable) {
    // The call decides by statfs then, and so does this.
    m.type = shared_file_system(path, mountinfo);
    if (m.type.empty()) return m;
    m.mount_point = path.substr(0, path.rfind('/') + 1);
    m.source = "statfs";
    m.problems.push_back("the mount table " + mountinfo +
                         " cannot be read, so the mount's options are not checked");
    return m;
  }
  if (!best) return m;
  m.type = shared_name_of(*best);
  if (m.type.empty()) return m;
  m.mount_point = best->mount_point;
  m.source = best->source;
  if (m.type == "GlusterFS") {
    m.problems = gluster_client_problems(fuse_client_command_line(m.mount_point));
  } else if (m.type == "CephFS") {
    m.fits =
        "its locks (flock and fcntl) go to the metadata server and its clients' caches are kept "
        "coherent by it";
  } else if (m.type == "MooseFS") {
    m.problems.push_back(
        "the door cannot see the client's options: keep mfsattrcacheto and mfsdirentrycacheto "
        "at 2 seconds or less (default 1), or a node may open a file another machine has "
        "already replaced; its locks (flock and fcntl) go to the master from MooseFS 3.0 on");
  } else if (m.type.starts_with("FUSE")) {
    const std::string name = best->type.starts_with("fuse.") ? best->type.substr(5) : best->type;
    const bool local_locks = std::find(std::begin(kLocalLockFuse), std::end(kLocalLockFuse),
                                       name) != std::end(kLocalLockFuse);
    if (local_locks)
      m.faults.push_back(
          "its locks stay on this machine, so nodes on other machines saving at once lose each "
          "other's notes; share the board over CephFS, MooseFS, GlusterFS, NFS or SMB, or keep "
          "its nodes on this machine");
    else
      m.problems.push_back(
          "the door cannot tell whether this FUSE file system sends locks to the other "
          "machines; unless it does, keep the board's nodes on this machine");
  } else if (m.type.starts_with("network file system")) {
    m.problems.push_back(
        "the door cannot tell whether this file system sends locks to the other machines; "
        "unless it does, keep the board's nodes on this machine");
  } else {
    m.problems = mount_option_problems(best->type, best->options);
    m.fits = "locks go to the server and names and attributes are not cached";
  }
  return m;
}

}  // namespace wn::platform
