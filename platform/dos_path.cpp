#include "platform/dos_path.h"

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "platform/environment.h"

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

bool exists(const std::string& path, struct stat& st) { return stat(path.c_str(), &st) == 0; }

// The entry of `dir` named `name`: the exact name when it exists, else the
// first case-insensitive match in byte order; empty when there is none.
std::string find_entry(const std::string& dir, std::string_view name) {
  struct stat st;
  if (name == "." || name == ".." || exists(join(dir, name), st)) return std::string(name);
  DIR* dp = opendir(dir.c_str());
  if (!dp) return {};
  std::string best;
  while (dirent* e = readdir(dp)) {
    std::string_view entry(e->d_name);
    if (same_ignoring_case(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(dp);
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
  return path.compare(0, dir.size(), dir) == 0 && (path.size() == dir.size() || path[dir.size()] == '/');
}

// The mapped drive whose directory holds the current directory (the longest
// mapping wins); 0 when none does.
char drive_of_current_directory(std::string& dir_out) {
  const std::string cwd = current_directory();
  char best = 0;
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string dir = drive_directory(c);
    if (dir.empty()) continue;
    dir = canonical_directory(dir);
    if (holds(dir, cwd) && (best == 0 || dir.size() > dir_out.size())) {
      best = c;
      dir_out = dir;
    }
  }
  return best;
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

ResolvedPath resolve_dos_path(std::string_view dos_name) {
  dos_name = dos_name.substr(0, dos_name.find('\0'));
  std::string base;
  bool rooted = false;  // from a drive's root: ".." there stays there, as on DOS
  if (dos_name.size() >= 2 && dos_name[1] == ':' &&
      ascii_upper(dos_name[0]) >= 'A' && ascii_upper(dos_name[0]) <= 'Z') {
    const char drive = ascii_upper(dos_name[0]);
    std::string root = drive_directory(drive);
    if (root.empty()) return {{}, 3};
    dos_name.remove_prefix(2);
    if (!dos_name.empty() && is_separator(dos_name.front())) {
      base = root;
      rooted = true;
    } else {
      // "X:NAME" is relative to the current directory when that is on X:.
      std::string dir;
      base = drive_of_current_directory(dir) == drive ? current_directory() : root;
      rooted = base == root;
    }
  } else if (!dos_name.empty() && is_separator(dos_name.front())) {
    base = current_drive_root();
    rooted = true;
  } else {
    base = ".";
  }

  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < dos_name.size()) {
    size_t j = i;
    while (j < dos_name.size() && !is_separator(dos_name[j])) ++j;
    const std::string_view part = dos_name.substr(i, j - i);
    if (rooted && part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && !(rooted && part == ".")) {
      parts.push_back(part);
    }
    i = j + 1;
  }

  std::string path = base;
  for (size_t k = 0; k < parts.size(); ++k) {
    const bool last = k + 1 == parts.size();
    std::string found = find_entry(path, parts[k]);
    if (found.empty()) {
      if (!last) return {{}, 3};
      found = parts[k];  // a new file keeps its case
    }
    path = join(path, found);
    struct stat st;
    if (!last && !(exists(path, st) && S_ISDIR(st.st_mode))) return {{}, 3};
  }
  return {path, 0};
}

}  // namespace wn::platform
