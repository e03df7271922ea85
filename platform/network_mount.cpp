/*
 * Finds the mount that holds a path and, when it is NFS or SMB, lists the mount options that let
 * machines sharing the files see stale data or miss each other's locks. network_mount_of resolves
 * the path, scans a table in the mountinfo format through parse_mountinfo_line and keeps the
 * deepest mount that contains it. That mount's type and joined options then go to
 * mount_option_problems, which splits them into a map and picks the checks for the file system. A
 * path on another kind of mount gives an untouched MountFinding.
 */
#include "platform/network_mount.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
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

// name -> value ("" for a bare flag); later options win.
std::map<std::string, std::string> option_map(std::string_view options) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  // The bound is <= so that the last item, which has no comma after it, goes through the same
  // path; i then becomes size + 1 and ends the loop. Empty items, as in "rw,,noac", are skipped.
  while (i <= options.size()) {
    size_t comma = options.find(',', i);
    if (comma == std::string_view::npos) comma = options.size();
    std::string_view item = options.substr(i, comma - i);
    if (!item.empty()) {
      size_t eq = item.find('=');
      // For a bare flag eq is npos, and substr(0, npos) is the whole item.
      out[std::string(item.substr(0, eq))] =
          eq == std::string_view::npos ? std::string() : std::string(item.substr(eq + 1));
    }
    i = comma + 1;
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

// The seconds a value of the option means, or -1 when it is not given.
long seconds(const std::map<std::string, std::string>& o, const char* name) {
  auto it = o.find(name);
  if (it == o.end()) return -1;
  // strtol gives 0 for an empty value or one without digits, so a bare option counts as zero
  // seconds, not as absent.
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
  // With nolock present the locks were already reported above, so the same trouble is not listed
  // twice.
  if (!has("nolock") && (local == "flock" || local == "all"))
    p.push_back("local_lock=" + local +
                " keeps the door's locks (flock) on this machine, so nodes on other machines "
                "saving at once can lose each other's changes; set local_lock=none");
  // An absent option reads as "" here and is reported as well; the message then names the default,
  // all.
  if (value("lookupcache") != "none")
    p.push_back("file names are cached (lookupcache=" +
                (has("lookupcache") ? value("lookupcache") : std::string("all")) +
                "), so a node may open a file another machine has already replaced; set "
                "lookupcache=none");
  // Any one of three settings will do: noac, actimeo=0, or both maxima at 0. acregmax=0 alone is
  // not enough, since directories would still be cached.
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
    // Without actimeo the larger of the two maxima counts: acregmax=5 with acdirmax=30 gives 30.
    // With neither given, 1 second is assumed, so a mount that sets none of the three is reported.
    timeout = files < 0 && dirs < 0 ? 1 : std::max(files, dirs);
  }
  if (timeout != 0)
    p.push_back("names and attributes are cached for up to " + std::to_string(timeout) + " second" +
                (timeout == 1 ? "" : "s") +
                ", so a node may open a file another machine has already replaced; set "
                "actimeo=0");
  return p;
}

}  // namespace

std::vector<std::string> mount_option_problems(std::string_view fs_type, std::string_view options) {
  const auto o = option_map(options);
  if (fs_type == "nfs" || fs_type == "nfs4") return nfs_problems(o);
  if (fs_type == "cifs" || fs_type == "smb3" || fs_type == "smbfs") return smb_problems(o);
  // Other file systems yield an empty list, the same result as a network mount without problems.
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

MountFinding network_mount_of(const std::string& path, const std::string& mountinfo) {
  // A file not made yet is looked up by its directory.
  std::string real = path;
  const size_t slash = path.rfind('/');
  // The slash stays on, so the directory of "/new.dat" is "/" and not an empty string.
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  // realpath fails for a file that does not exist, which leads to the lookup by directory. It also
  // resolves symbolic links, so the mount found is the one the data is on. If both lookups fail,
  // the path is matched as given.
  if (char* r = realpath(path.c_str(), nullptr)) {
    real = r;
    std::free(r);
  } else if (char* d = realpath(dir.c_str(), nullptr)) {
    // The file's own name is put back behind the resolved directory: "new.dat" becomes the working
    // directory, a slash and new.dat.
    real = std::string(d) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::free(d);
  }
  std::ifstream table(mountinfo);
  std::optional<MountEntry> best;
  for (std::string line; std::getline(table, line);) {
    std::optional<MountEntry> e = parse_mountinfo_line(line);
    // The longest mount point wins; of equal ones the later mount.
    if (!e || !holds(e->mount_point, real)) continue;
    if (best && e->mount_point.size() < best->mount_point.size()) continue;
    best = std::move(e);
  }
  MountFinding m;
  // A table that cannot be opened has no lines to read and ends here too, looking the same as a
  // path on no listed mount.
  if (!best) return m;
  if (best->type == "nfs" || best->type == "nfs4")
    m.type = "NFS";
  else if (best->type == "cifs" || best->type == "smb3" || best->type == "smbfs")
    m.type = "SMB/CIFS";
  else
    return m;
  m.mount_point = best->mount_point;
  m.source = best->source;
  // The table's own type is passed, not m.type: the checks compare against names such as nfs4 and
  // cifs, and "NFS" would match none of them.
  m.problems = mount_option_problems(best->type, best->options);
  return m;
}

}  // namespace wn::platform
