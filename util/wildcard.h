#pragma once
// The door's file-name mask match: "?" any one character, "*" one or more
// (ABC* matches ABCD, not ABC); "*.*" matches every name, "*." a name without
// an extension. Names of at most 12 characters, compared upper-cased.

#include <string_view>

namespace wn {

bool wildcard_match(std::string_view mask, std::string_view name);

}  // namespace wn
