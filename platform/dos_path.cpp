#include "platform/dos_path.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/environment.h"
#include "platform/regular_file.h"

namespace wn::platform {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

std::string join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// DOS drops the dots that end a name: "BLT15." is BLT15. "." and ".." stay.
std::string_view without_trailing_dots(std::string_view part) {
  if (part.find_first_not_of('.') == std::string_view::npos) return part;
  while (!part.empty() && part.back() == '.') part.remove_suffix(1);
  return part;
}

bool exists(const std::string& path, struct stat& st) { return stat(path.c_str(), &st) == 0; }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A directory time stamp that any later change of the directory must move:
// older than the clock tick the scan starts in. A stamp in whole seconds may
// come from a file system that keeps no finer ones (two-second steps at
// worst), so it must be older than that.
bool settled(const timespec& stamp, const timespec& now) {
  if (stamp.tv_nsec == 0) return stamp.tv_sec + 2 <= now.tv_sec;
  return stamp.tv_sec < now.tv_sec || (stamp.tv_sec == now.tv_sec && stamp.tv_nsec < now.tv_nsec);
}

// Case-insensitive matches that a scan found, kept for the run: host names
// come upper-cased ("/TMP/..." for "/tmp/...") and would scan the same
// directories again for every file. A match is used again only while its
// directory is the same one (device and inode) with the same change and
// modification times, which every name made, removed or renamed in it
// moves; a name not found is never kept, so a file made during the run is
// always seen.
struct KnownMatch {
  std::string dir;
  std::string name;  // upper-cased
  dev_t device;
  ino_t inode;
  timespec modified;
  timespec changed;
  std::string entry;
};

constexpr size_t kKnownMatches = 32;

std::vector<KnownMatch>& known_matches() {
  static std::vector<KnownMatch> known;
  return known;
}

// The entry of `dir` named `name`: the exact name when it exists, else the
// first case-insensitive match in byte order; empty when there is none.
// `st` is the entry's status when `statted` comes back true; `dir_known` is
// the directory's own, when the walk has just looked at it.
std::string find_entry(const std::string& dir, std::string_view name, struct stat& st,
                       bool& statted, const struct stat* dir_known) {
  statted = false;
  if (name == "." || name == "..") return std::string(name);
  if (exists(join(dir, name), st)) {
    statted = true;
    return std::string(name);
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  struct stat dir_st;
  if (dir_known) {
    dir_st = *dir_known;
  } else if (!exists(dir, dir_st)) {
    return {};
  }
  const std::string key = upper(name);
  std::vector<KnownMatch>& known = known_matches();
  for (auto it = known.begin(); it != known.end(); ++it) {
    if (it->dir != dir || it->name != key) continue;
    if (it->device == dir_st.st_dev && it->inode == dir_st.st_ino &&
        same_time(it->modified, dir_st.st_mtim) && same_time(it->changed, dir_st.st_ctim))
      return it->entry;
    known.erase(it);
    break;
  }
  DIR* dp = opendir(dir.c_str());
  if (!dp) return {};
  std::string best;
  while (dirent* e = readdir(dp)) {
    std::string_view entry(e->d_name);
    if (same_ignoring_case(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(dp);
  if (!best.empty() && settled(dir_st.st_mtim, now) && settled(dir_st.st_ctim, now)) {
    if (known.size() == kKnownMatches) known.erase(known.begin());
    known.push_back({dir, key, dir_st.st_dev, dir_st.st_ino, dir_st.st_mtim, dir_st.st_ctim, best});
  }
  return best;
}

// The directory a drive maps to, canonical when it exists, without a
// trailing "/" (except for "/" itself).
std::string canonical_directory(std::string dir) {
  if (char* real = realpath(dir.c_str(), nullptr)) {
    dir = real;
    std::free(real);
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool holds(const std::string& dir, const std::string& path) {
  if (dir == "/") return true;
  return path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/');
}

// The mapped drive whose directory holds the current directory (the longest
// mapping wins); 0 when none does.
char drive_of_current_directory(std::string& dir_out) {
  // Asked for only once a drive is mapped: with none, nothing holds it.
  std::optional<std::string> cwd;
  char best = 0;
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string dir = drive_directory(c);
    if (dir.empty()) continue;
    if (!cwd) cwd = current_directory();
    dir = canonical_directory(dir);
    if (holds(dir, *cwd) && (best == 0 || dir.size() > dir_out.size())) {
      best = c;
      dir_out = dir;
    }
  }
  return best;
}

// Where the walk along a DOS name starts, and the rest of the name to walk.
struct WalkStart {
  std::string base;
  std::string_view rest;     // the name without its drive
  bool rooted = false;       // from a drive's root: ".." there stays there, as on DOS
  std::string floor;         // relative names: the root of the drive they are on
  bool floor_known = false;  // else it is the current drive's root, asked for only when needed
};

// The start of `dos_name`'s walk: its drive's root or the current
// directory; nothing when the name's drive is not mapped.
std::optional<WalkStart> walk_start(std::string_view dos_name) {
  WalkStart start;
  if (dos_name.size() >= 2 && dos_name[1] == ':' && ascii_upper(dos_name[0]) >= 'A' &&
      ascii_upper(dos_name[0]) <= 'Z') {
    const char drive = ascii_upper(dos_name[0]);
    std::string root = drive_directory(drive);
    if (root.empty()) return std::nullopt;
    dos_name.remove_prefix(2);
    std::string dir;
    const bool from_root = !dos_name.empty() && is_separator(dos_name.front());
    if (!from_root && drive_of_current_directory(dir) == drive) {
      // "X:NAME" is relative to the current directory when that is on X:.
      start.base = current_directory();
      start.floor = dir;
      start.floor_known = true;
    } else {
      start.base = root;
      start.rooted = true;
    }
  } else if (!dos_name.empty() && is_separator(dos_name.front())) {
    start.base = current_drive_root();
    start.rooted = true;
  } else {
    start.base = ".";
  }
  start.rest = dos_name;
  return start;
}

// The parts between separators, without the dots that end them.
std::vector<std::string> name_parts(std::string_view name) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < name.size()) {
    size_t j = i;
    while (j < name.size() && !is_separator(name[j])) ++j;
    parts.emplace_back(without_trailing_dots(name.substr(i, j - i)));
    i = j + 1;
  }
  return parts;
}

bool climbs(const std::vector<std::string>& parts) {
  return std::find(parts.begin(), parts.end(), "..") != parts.end();
}

// The directories of `path` below `floor` (none when floor does not hold it).
std::vector<std::string> parts_below(const std::string& floor, const std::string& path) {
  std::vector<std::string> below;
  if (!holds(floor, path)) return below;
  const std::string tail = floor == "/" ? path : path.substr(floor.size());
  size_t k = 0;
  while (k < tail.size()) {
    size_t slash = tail.find('/', k);
    if (slash == std::string::npos) slash = tail.size();
    if (slash > k) below.push_back(tail.substr(k, slash - k));
    k = slash + 1;
  }
  return below;
}

// A relative name that climbs is taken from its drive's root with the
// current directory in front, so that its ".." stops there as well.
void climb_from_drive_root(WalkStart& start, std::vector<std::string>& parts) {
  if (!start.floor_known) start.floor = current_drive_root();
  const std::vector<std::string> from_root = parts_below(start.floor, current_directory());
  parts.insert(parts.begin(), from_root.begin(), from_root.end());
  start.base = start.floor;
  start.rooted = true;
}

// The parts left once the dots are done with: empty parts go, and in a
// rooted name "." goes and ".." takes the part before it, never climbing
// above the root.
std::vector<std::string> fold_dot_parts(std::vector<std::string> parts, bool rooted) {
  std::vector<std::string> kept;
  for (std::string& part : parts) {
    if (rooted && part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && !(rooted && part == ".")) {
      kept.push_back(std::move(part));
    }
  }
  return kept;
}

std::string join_all(const std::string& base, const std::vector<std::string>& parts) {
  std::string path = base;
  for (const std::string& part : parts) path = join(path, part);
  return path;
}

// The walk itself, a directory at a time, each part under its exact name or
// the case-insensitive match; a missing last part keeps the case it was
// given. Error 3 when a directory on the way is not there.
ResolvedPath walk_matching_case(const std::string& base, const std::vector<std::string>& parts) {
  std::string path = base;
  struct stat dir_st;
  bool dir_statted = false;  // dir_st is path's, looked at on the way down
  for (size_t k = 0; k < parts.size(); ++k) {
    const bool last = k + 1 == parts.size();
    struct stat st;
    bool statted = false;
    std::string found = find_entry(path, parts[k], st, statted, dir_statted ? &dir_st : nullptr);
    if (found.empty()) {
      if (!last) return {{}, 3};
      found = parts[k];  // a new file keeps its case
    }
    path = join(path, found);
    if (!last && !((statted || exists(path, st)) && S_ISDIR(st.st_mode))) return {{}, 3};
    // The next part's directory, as just looked at.
    if (!last) {
      dir_st = st;
      dir_statted = true;
    }
  }
  return {path, 0};
}

}  // namespace

std::string drive_directory(char drive) {
  std::string var = "DOSDRIVE_";
  var += ascii_upper(drive);
  auto v = get_env(var);
  if (!v || v->empty()) return {};
  return *v;
}

std::string current_drive_root() {
  std::string dir;
  return drive_of_current_directory(dir) ? dir : "/";
}

std::string dos_current_directory() {
  const std::string cwd = current_directory();
  std::string dir;
  std::string out;
  std::string rest = cwd;
  if (char drive = drive_of_current_directory(dir)) {
    out = std::string(1, drive) + ":";
    rest = dir == "/" ? cwd : cwd.substr(dir.size());
  }
  if (rest.empty()) rest = "/";
  for (char& c : rest)
    if (c == '/') c = '\\';
  return out + rest;
}

NameProblem explain_dos_name(std::string_view dos_name) {
  dos_name = dos_name.substr(0, dos_name.find('\0'));
  if (dos_name.empty()) return {"no file is named", false};
  if (dos_name.size() >= 2 && dos_name[1] == ':' && ascii_upper(dos_name[0]) >= 'A' &&
      ascii_upper(dos_name[0]) <= 'Z') {
    const std::string drive(1, ascii_upper(dos_name[0]));
    const std::string dir = drive_directory(drive[0]);
    const std::string fix =
        "; set DOSDRIVE_" + drive + " to the directory that stands for " + drive + ":";
    if (dir.empty()) return {"drive " + drive + ": is not mapped" + fix, true};
    struct stat st;
    if (!exists(dir, st) || !S_ISDIR(st.st_mode))
      return {"DOSDRIVE_" + drive + "=" + dir + " is not a directory" + fix, true};
  }
  // The name a part at a time: the first part that is not there is the one to name.
  size_t end = 0;
  while (end < dos_name.size()) {
    size_t next = end;
    while (next < dos_name.size() && is_separator(dos_name[next])) ++next;
    while (next < dos_name.size() && !is_separator(dos_name[next])) ++next;
    const bool last = next >= dos_name.size();
    const ResolvedPath part = resolve_dos_path(dos_name.substr(0, next));
    const std::string shown = part.path.empty() ? std::string(dos_name.substr(0, next)) : part.path;
    struct stat st;
    if (part.error || !exists(part.path, st))
      return {(last ? "there is no file " : "there is no directory ") + shown, false};
    if (!last && !S_ISDIR(st.st_mode)) return {shown + " is not a directory", false};
    if (last && S_ISDIR(st.st_mode)) return {shown + " is a directory, not a file", false};
    if (const std::string kind = last ? not_a_file_kind(st) : std::string(); !kind.empty())
      return {shown + " is " + kind +
                  ", not a file, and the door does not open it; put the file "
                  "there",
              false};
    if (last && access(part.path.c_str(), R_OK) != 0)
      return {"the door's user may not read " + shown, false};
    end = next;
  }
  return {};
}

std::string dos_name_of_linux_path(const std::string& path) {
  if (!path.starts_with('/')) return path;
  std::string cwd_dir;
  if (drive_of_current_directory(cwd_dir) == 0) return path;  // "/" is the root: as it is
  // Under a mapped drive a rooted name is that drive's: name the file by the
  // drive that holds it (the longest mapping wins).
  std::string target = path;
  const size_t slash = path.rfind('/');
  const std::string dir = canonical_directory(slash == 0 ? "/" : path.substr(0, slash));
  target = dir == "/" ? path.substr(slash) : dir + path.substr(slash);
  char best = 0;
  std::string best_dir;
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string root = drive_directory(c);
    if (root.empty()) continue;
    root = canonical_directory(root);
    if (holds(root, target) && (best == 0 || root.size() > best_dir.size())) {
      best = c;
      best_dir = root;
    }
  }
  if (best == 0) return path;
  std::string rest = best_dir == "/" ? target : target.substr(best_dir.size());
  if (rest.empty()) rest = "/";
  return std::string(1, best) + ":" + rest;
}

std::string absolute_path(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  return current_directory() + "/" + (path.starts_with("./") ? path.substr(2) : path);
}

ResolvedPath resolve_dos_path(std::string_view dos_name) {
  dos_name = dos_name.substr(0, dos_name.find('\0'));
  std::optional<WalkStart> start = walk_start(dos_name);
  if (!start) return {{}, 3};
  std::vector<std::string> parts = name_parts(start->rest);
  if (!start->rooted && climbs(parts)) climb_from_drive_root(*start, parts);
  const std::vector<std::string> kept = fold_dot_parts(std::move(parts), start->rooted);
  // A name that exists as written is what the walk would find; one look
  // at it spares a look at each of its directories.
  const std::string as_written = join_all(start->base, kept);
  struct stat whole;
  if (kept.size() > 1 && exists(as_written, whole)) return {as_written, 0};
  return walk_matching_case(start->base, kept);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace wn::platform
