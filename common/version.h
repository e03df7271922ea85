#pragma once
// The door's name and version, as its screens and every program's --version
// give them. The Debian package's version (debian/changelog) follows it.

#include <string>
#include <string_view>

namespace wn {

inline constexpr std::string_view kDoorName = "Wallnotes Door";
inline constexpr std::string_view kDoorVersion = "v1.7f (10-5-92)";

// "Wallnotes Door v1.7f (10-5-92)".
inline std::string door_title() { return std::string(kDoorName) + " " + std::string(kDoorVersion); }

}  // namespace wn
