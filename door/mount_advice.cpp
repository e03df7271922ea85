/*
 * Judges the mount under a board's file and words what is wrong with it as ready-made sentences.
 * Control enters at network_mount_of, which finds the mount through the platform helpers, names
 * its type and takes one branch for that type. NFS and SMB options are split into a map and tested
 * one by one, a GlusterFS client is judged by its process's command line, and the other types get
 * fixed advice. Nothing is kept between calls and no mount is changed.
 */
#include "door/mount_advice.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace wn {
namespace {

// name -> value ("" for a bare flag); later options win.
std::map<std::string, std::string> option_map(std::string_view options) {
  std::map<std::string, std::string> out;
  // An empty item, from a doubled or trailing comma or an empty string, is skipped. Each item
  // splits at its first "=", so a later "=" stays in the value.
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

// The seconds a value of the option means, or -1 when it is not given.
long seconds(const std::map<std::string, std::string>& o, const char* name) {
  // Absent (-1) must stay distinct from 0, because callers read 0 as caching switched off. strtol
  // stops at the first character that is not a digit, so text without a leading number also gives
  // 0.
  auto it = o.find(name);
  if (it == o.end()) return -1;
  return std::strtol(it->second.c_str(), nullptr, 10);
}

// The tests are independent and each adds its own sentence. Plain "rw" yields two, for lookupcache
// and for attributes, since leaving those options out means the caching defaults apply.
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
  // With nolock present the locks are already reported as local, so local_lock is not reported a
  // second time.
  if (!has("nolock") && (local == "flock" || local == "all"))
    p.push_back("local_lock=" + local +
                " keeps the door's locks (flock) on this machine, so nodes on other machines "
                "saving at once can lose each other's changes; set local_lock=none");
  if (value("lookupcache") != "none")
    p.push_back("file names are cached (lookupcache=" +
                (has("lookupcache") ? value("lookupcache") : std::string("all")) +
                "), so a node may open a file another machine has already replaced; set "
                "lookupcache=none");
  // The two maxima count only as a pair: "acregmax=0" alone leaves acdirmax at -1, so directories
  // still count as cached and the problem is reported.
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
  // actimeo decides when given. Otherwise the larger of the two maxima is taken, and an absent
  // one, being -1, loses: "acregmax=5" alone gives max(5, -1) = 5. With none of the three the
  // timeout is taken as 1 second.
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
  // Words are compared whole, up to the "=", so a longer option that merely begins with this name
  // does not match. The first occurrence that has a value decides, unlike option_map, and a flag
  // that is the last word gives -1.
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

// The result is never empty, because the advice on the volume's own options is added every time.
// An empty command line adds the notice that no process was found, and then both lookups give -1
// and add nothing.
std::vector<std::string> gluster_client_problems(std::string_view command_line) {
  std::vector<std::string> p;
  if (command_line.empty())
    p.push_back(
        "no glusterfs process serving this mount was found, so its cache times could not be "
        "read; the door waits out names and attributes cached up to 2 seconds (the client's "
        "default is 1)");
  for (const char* option : {"entry-timeout", "attribute-timeout"}) {
    // 2 passes and 3 is reported; an absent option gives -1 and passes too.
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

// The type must match the table's spelling exactly; any other type returns an empty list, which
// here means not examined.
std::vector<std::string> mount_option_problems(std::string_view fs_type, std::string_view options) {
  const auto o = option_map(options);
  if (fs_type == "nfs" || fs_type == "nfs4") return nfs_problems(o);
  if (fs_type == "cifs" || fs_type == "smb3" || fs_type == "smbfs") return smb_problems(o);
  return {};
}

MountFinding network_mount_of(const std::string& path, const std::string& mountinfo) {
  bool readable = false;
  const std::optional<platform::MountEntry> best =
      platform::mount_holding(path, mountinfo, readable);
  MountFinding m;
  // No entry and no readable table: the type comes from the fallback, and the directory part of
  // the path stands in for the mount point, so "/bbs/wall/FILE" gives "/bbs/wall/". The options
  // stay unknown, which is itself reported as a problem.
  if (!best && !readable) {
    // The call decides by statfs then, and so does this.
    m.type = platform::shared_file_system(path, mountinfo);
    if (m.type.empty()) return m;
    m.mount_point = path.substr(0, path.rfind('/') + 1);
    m.source = "statfs";
    m.problems.push_back("the mount table " + mountinfo +
                         " cannot be read, so the mount's options are not checked");
    return m;
  }
  // A readable table without a matching entry, or an entry with no shared name, returns an empty
  // type, which callers take as local storage.
  if (!best) return m;
  m.type = platform::shared_name_of(*best);
  if (m.type.empty()) return m;
  m.mount_point = best->mount_point;
  m.source = best->source;
  if (m.type == "GlusterFS") {
    m.problems = gluster_client_problems(platform::fuse_client_command_line(m.mount_point));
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
    // "fuse.sshfs" loses its five-character prefix to become "sshfs", the form the list holds. A
    // listed name is a fault, since no mount option mends it; an unlisted one is only a problem,
    // as its locking is unknown.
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
    // The raw table type goes in here, not the display name in m.type. The fits text is set
    // whatever the options show, so it holds only when problems is empty.
    m.problems = mount_option_problems(best->type, best->options);
    m.fits = "locks go to the server and names and attributes are not cached";
  }
  return m;
}

}  // namespace wn
