#pragma once
// Names and cities from the host's fixed-width fields, shown with the first
// letter of each word kept and the rest lowered.

#include <cstddef>
#include <string>
#include <string_view>

namespace wn {
struct Door;
class GatheredLine;

inline constexpr std::string_view name_separators = " -";
inline constexpr std::string_view city_separators = " ,-.";

// Shows `field` (space padded, `width` characters) as it stands, character
// by character, so an "@" or "$" in a name never starts a code; a control
// character shows as '?'. Two spaces in a row end the field; a blank field
// shows one space.
void proper_case(Door& d, std::string_view field, size_t width, std::string_view separators);
// proper_case into a line that goes out in one piece.
void proper_case(GatheredLine& line, std::string_view field, size_t width,
                 std::string_view separators);
// The text proper_case shows for a field (for a file, such as the bulletin).
std::string proper_cased(std::string_view field, size_t width, std::string_view separators);

}  // namespace wn
