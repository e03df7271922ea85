#pragma once
// How a file will be rewritten: the one decision the call (under the
// lock, platform/atomic_file) and the setup check (without it) share, with
// the sysop's words for it.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace wn::platform {

enum class ReplaceWay {
  crash_proof,   // a temporary beside the file, renamed over it
  in_place,      // rewritten in place: the reason says why
  read_only,     // the file has no write bit: it keeps its contents (5)
  denied,        // the file, or its directory for a new one, may not be written (5)
  unchangeable,  // chattr +i or +a (5)
  not_a_file,    // a directory, FIFO, device or socket at its name (5)
  no_lock_file,  // the lock file beside it cannot be used (5)
  no_directory,  // its directory is not there (3)
  broken_link,   // a symbolic link that leads nowhere (2)
};
struct ReplacePlan {
  ReplaceWay way = ReplaceWay::crash_proof;
  std::string reason;  // a sysop's sentence for every way but crash_proof
};

// How a replacement of `path` goes, found without writing or locking
// anything; `beside`: a shared file, locked through the lock file beside it.
ReplacePlan replace_way(const std::string& path, bool beside = true);

// The rule itself, for a file with these facts in directory `dir`: in place
// where the directory takes no new file for the effective user, is sticky
// and neither it nor the file is that user's, or the file has hard links
// besides `own_names` (the door's version names of it); else crash-proof.
ReplacePlan replace_way_of(const struct stat& file, const struct stat& dir,
                           const std::string& dir_name, nlink_t own_names);
// How many of the file's links are version names of the door's.
nlink_t own_names_of(const std::string& dir, const std::string& base, const struct stat& file);

// "it is immutable (chattr +i): ...", "it is append-only ...", or empty.
std::string unchangeable_reason(const std::string& path);
// "a directory", "a FIFO", "a socket", "a device".
std::string kind_of(mode_t mode);

// The file that `path` stands for: itself, or what its symbolic link
// names. 0 or the DOS error code (2: a link that leads nowhere).
int file_behind(const std::string& path, std::string& out);

}  // namespace wn::platform
