#pragma once
// DOS names on Linux.
//   - "\" and "/" both separate directories;
//   - "X:" is the directory named by the environment variable DOSDRIVE_X; a
//     drive without one does not exist (DOS error 3);
//   - a name without a drive is relative to the current directory, or
//     absolute when it starts with a separator;
//   - each component that does not exist under its exact name is looked up
//     case-insensitively in its directory (an exact match is preferred, then
//     the first in byte order); a new file keeps the case it was given.

#include <string>
#include <string_view>

namespace wn::platform {

struct ResolvedPath {
  std::string path;  // the Linux path; empty when error is not 0
  int error = 0;     // 0, or 3 (path not found)
};

// Every directory component must exist as a directory; the last component
// need not exist.
ResolvedPath resolve_dos_path(std::string_view dos_name);

// The directory that stands for drive letter `drive` (A..Z, either case), or
// empty when the drive is not mapped.
std::string drive_directory(char drive);

// The current directory as a DOS name: "X:\..." under a mapped drive (the
// longest mapping that holds it), else the Linux path with "\" separators.
std::string dos_current_directory();

// The root of the current drive: the mapped directory that holds the current
// directory, else "/".
std::string current_drive_root();

// Why a DOS name leads to no file the door may read, in words for the
// sysop: a drive not mapped, or mapped to no directory (a setting to
// change: `setting` is then true and the words name DOSDRIVE_X), a
// directory or file that is not there, a file the door's user may not
// read. Empty words when the file is there to be read.
struct NameProblem {
  std::string words;
  bool setting = false;
};
NameProblem explain_dos_name(std::string_view dos_name);

// Whether two host paths name one existing file (through links too).
bool same_file(const std::string& a, const std::string& b);

// A DOS name for an absolute Linux path (a drop file a Linux host names):
// the path itself while no mapped drive holds the current directory, else
// the mapped drive that holds the file and the rest of the path. A path no
// mapping holds is returned as it is.
std::string dos_name_of_linux_path(const std::string& path);

// A Linux path made whole from the current directory, for the sysop to read.
std::string absolute_path(const std::string& path);

}  // namespace wn::platform
