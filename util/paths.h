#pragma once
// Pieces of DOS file names. Every input and result is cut to 50 characters.

#include <string>
#include <string_view>

namespace wn {

// dir, a backslash unless dir ends in one, name; upper-cased. An empty dir
// gives "\" + name.
std::string path_join(std::string_view dir, std::string_view name);
std::string path_concat(std::string_view a, std::string_view b, std::string_view c);  // upper-cased
// The drive and directory without the trailing separator: C:\PCB\MAIN\USERS
// gives C:\PCB\MAIN, C:\USERS gives C:. "\" and "/" both separate.
std::string path_directory(std::string_view path);
// The file name without directory and extension, at most 8 characters; the
// directories of a path of any length are dropped first.
std::string path_base_name(std::string_view path);
// "/" becomes "\"; then a name of at most 2 characters, or one with ":" second
// or "\" first, and whose first character is "A" or above, keeps only the part
// after its last separator. Any other name is returned exactly as given.
std::string strip_path(std::string_view name);

}  // namespace wn
