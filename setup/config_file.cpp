/*
 * Judges the file a typed name leads to, reads a configuration record back, and replaces it on
 * disk. look_at_target resolves the DOS name, rules out directories and places where a replacement
 * can't succeed, then tries to read what is there as a record. write_config_file resolves the name
 * again and uses nothing from that look, so it can still fail after a good one. Its error code
 * goes to write_failure with the same name to become a message.
 */
#include "setup/config_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "platform/file_access.h"
#include "platform/path_text.h"

namespace wn::setup {
namespace {

namespace fs = std::filesystem;

constexpr int kDosWriteFault = 29;
constexpr int kDosDiskFull = 39;

// A disk that fills up is the run-time write error, as the setup program
// reports it.
int as_run_time_error(int dos_error) {
  // Every other code passes through unchanged, 0 included, so success stays 0.
  return dos_error == kDosWriteFault || dos_error == kDosDiskFull ? kWriteError : dos_error;
}

std::string shown_name(std::string_view dos_name, const platform::ResolvedPath& where) {
  std::string s(dos_name);
  std::error_code ec;
  // The current directory is added only for a name that depends on it; one with a leading slash or
  // a drive letter, such as "C:X.CNF", stays as typed when it can't be resolved.
  const bool relative = !dos_name.starts_with('/') && !dos_name.starts_with('\\') &&
                        (dos_name.size() < 2 || dos_name[1] != ':');
  if (!where.error)
    s += " (" + platform::absolute_path(where.path) + ")";
  else if (relative)
    s += " (in " + fs::current_path(ec).string() + ")";
  return s;
}

// The door's and the host's files a sysop may type by mistake, by name.
std::string kind_of(const std::string& path, uintmax_t size) {
  static const char* const kKnown[][2] = {
      {"WALLNOTE.DAT", "the door's wall"},
      {"WALLNOTE.CLL", "the door's caller list"},
      {"WALLNOTE.LOG", "the door's log"},
      {"PCBOARD.SYS", "the host's door file"},
      {"PCBOARD.DAT", "the host's configuration"},
      {"USERS", "the host's user file"},
      {"DOOR32.SYS", "a drop file"},
      {"DOOR.SYS", "a drop file"},
  };
  // Judged by the last path component alone, upper-cased so that "users" matches "USERS"; the
  // contents play no part.
  std::string base = fs::path(path).filename().string();
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string kind = "a file";
  for (const auto& k : kKnown)
    if (base == k[0]) kind = k[1];
  return kind + ", " + std::to_string(size) + " bytes";
}

// A record holds 0 or 1 in every flag (wallset writes nothing else), which
// a text of the same length hardly ever does.
bool looks_like_record(const DoorConfig& c) {
  // Printable text fails at the first flag, since even the character '0' is byte 48.
  for (size_t at :
       {DoorConfig::kForceGraphics, DoorConfig::kShowStats, DoorConfig::kShowLocalCallers,
        DoorConfig::kShowCallers, DoorConfig::kMakeBulletin, DoorConfig::kShowNewUsers,
        DoorConfig::kAskUnvalidated, DoorConfig::kShowWall, DoorConfig::kPauseAfterLists})
    if (c.bytes()[at] > 1) return false;
  return true;
}

}  // namespace

Target look_at_target(std::string_view dos_name) {
  // write_config_file and write_failure make the same cut, so a long name means the same file in
  // all three.
  dos_name = dos_name.substr(0, kOutputNameMax);
  Target t;
  if (dos_name.empty()) {
    t.error = platform::kDosPathNotFound;
    t.problem = "no file name was given (the door reads WALLNOTE.CNF in its directory)";
    return t;
  }
  const platform::ResolvedPath where = platform::resolve_dos_path(dos_name);
  t.shown = shown_name(dos_name, where);
  if (where.error) {
    const platform::NameProblem p = platform::explain_dos_name(dos_name);
    t.error = where.error;
    t.problem = t.shown + ": " + (p.words.empty() ? "its directory is not there" : p.words);
    return t;
  }
  t.path = platform::absolute_path(where.path);
  const std::string dir = platform::directory_of(t.path);
  std::error_code ec;
  if (fs::is_directory(t.path, ec)) {
    t.error = platform::kDosAccessDenied;
    t.problem = t.shown + " is a directory; name a file in it, such as WALLNOTE.CNF";
    return t;
  }
  // The two ways that can work leave the switch; each of the others fills in error and problem and
  // returns.
  const platform::ReplacePlan plan = platform::replace_way(t.path, false);
  switch (plan.way) {
    case platform::ReplaceWay::crash_proof:
    case platform::ReplaceWay::in_place: break;
    case platform::ReplaceWay::no_directory:
    case platform::ReplaceWay::broken_link:
      t.error = platform::kDosPathNotFound;
      t.problem = t.shown + ": there is no directory " + dir;
      return t;
    case platform::ReplaceWay::read_only:
    case platform::ReplaceWay::denied:
      t.error = platform::kDosAccessDenied;
      t.problem = t.shown + ": this user may not write it, nor a new file in " + dir + "; " +
                  platform::write_advice(t.path);
      return t;
    case platform::ReplaceWay::unchangeable:
    case platform::ReplaceWay::not_a_file:
    case platform::ReplaceWay::no_lock_file:
      t.error = platform::kDosAccessDenied;
      t.problem = t.shown + ": " + plan.reason;
      return t;
  }
  // A file that isn't a record is no error here: error stays 0, and only exists with is_record
  // false warns the caller before it is overwritten.
  t.exists = fs::exists(t.path, ec);
  if (t.exists) {
    DoorConfig c;
    t.is_record = read_config_file(t.path, c);
    if (!t.is_record) t.other_kind = kind_of(t.path, fs::file_size(t.path, ec));
  }
  return t;
}

bool read_config_file(const std::string& path, DoorConfig& config) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::string bytes;
  // The extra byte exposes a longer file: it yields kSize + 1 bytes, a shorter one fewer than
  // kSize, and both fail the count below.
  bytes.resize(DoorConfig::kSize + 1);
  f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (f.gcount() != static_cast<std::streamsize>(DoorConfig::kSize)) return false;
  // Filled apart from the caller's config, which therefore keeps its old contents whenever false
  // is returned.
  DoorConfig c;
  std::copy_n(bytes.begin(), DoorConfig::kSize, c.bytes().begin());
  if (!looks_like_record(c)) return false;
  config = c;
  return true;
}

std::string write_failure(std::string_view dos_name, int error) {
  dos_name = dos_name.substr(0, kOutputNameMax);
  const platform::ResolvedPath where = platform::resolve_dos_path(dos_name);
  std::string s = "Cannot write " + shown_name(dos_name, where) + ": ";
  // Tested before the name's own problems, because a full disk is the cause whatever the name
  // resolves to now.
  if (error == kWriteError) return s + "the disk is full (run-time error 101)";
  if (where.error) return s + "its directory is not there (DOS error 3)";
  const std::string path = platform::absolute_path(where.path);
  if (error == platform::kDosPathNotFound)
    return s + "there is no directory " + platform::directory_of(path) + " (DOS error 3)";
  if (error == platform::kDosAccessDenied)
    return s + "access denied (DOS error 5); " + platform::write_advice(path);
  return s + "DOS error " + std::to_string(error);
}

int write_config_file(std::string_view dos_name, const DoorConfig& config) {
  dos_name = dos_name.substr(0, kOutputNameMax);
  if (dos_name.empty()) return platform::kDosPathNotFound;
  platform::ResolvedPath where = platform::resolve_dos_path(dos_name);
  if (where.error) return where.error;
  std::error_code ec;
  if (std::filesystem::is_directory(where.path, ec)) return platform::kDosAccessDenied;

  platform::AtomicFile file;
  // Nothing takes the name's place until commit, so the early returns must stay ahead of it. The
  // commit's result is translated too, as a full disk may show only then.
  if (int e = file.begin_replacement(where.path)) return as_run_time_error(e);
  auto bytes = config.bytes();
  if (int e =
          file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    return as_run_time_error(e);
  return as_run_time_error(file.commit());
}

}  // namespace wn::setup
