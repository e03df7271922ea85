#pragma once
// The parts of a Linux path, as text: nothing is looked up on disk.

#include <string>
#include <string_view>

namespace wn::platform {

// The directory part ("." when there is none, "/" for a file at the root).
std::string directory_of(std::string_view path);
// The part after the last slash (all of it when there is none).
std::string base_of(std::string_view path);

}  // namespace wn::platform
