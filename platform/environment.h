#pragma once
// The process environment and current directory.

#include <optional>
#include <string>
#include <string_view>

namespace wn::platform {

// The value of an environment variable; nullopt when it is not set.
std::optional<std::string> get_env(std::string_view name);
// The current directory as a Linux path.
std::string current_directory();
// Changes the current directory (a Linux path); false when it cannot.
bool change_directory(std::string_view path);

}  // namespace wn::platform
