/*
 * Matches a mask against a short file name. wildcard_match settles two special masks itself, then
 * upper-cases the name, ends it with a blank and lets match_from compare, recursing at a star. The
 * mask is not upper-cased, so its letters must already be capitals to match.
 */
#include "util/wildcard.h"

#include <string>

#include "util/strings.h"

namespace wn {
namespace {

// name ends in its end blank at name.size() - 1.
bool match_from(std::string_view mask, size_t mi, std::string_view name, size_t ni) {
  const size_t end = name.size() - 1;
  for (;;) {
    if (mi >= mask.size()) return ni >= end;
    if (ni > end) return false;
    if (mask[mi] == name[ni]) {
      ++mi, ++ni;
      continue;
    }
    if (ni == end) return false;
    if (mask[mi] == '?') {
      ++mi, ++ni;
      continue;
    }
    // A star before more mask may take nothing, so A*B matches AB, while a last star needs a
    // character.
    if (mask[mi] == '*') {
      if (mi + 1 == mask.size()) return true;
      for (; ni < end; ++ni)
        if (match_from(mask, mi + 1, name, ni)) return true;
      return false;
    }
    return false;
  }
}

}  // namespace

bool wildcard_match(std::string_view mask, std::string_view name) {
  std::string n(name.substr(0, 12));
  if (mask == "*.*") return true;
  if (mask == "*.") {
    size_t dot = n.find('.');
    return dot == std::string::npos || dot + 1 > 9;
  }
  mask = mask.substr(0, 13);
  if (n.empty() || n.back() != ' ') n += ' ';
  upper_case(n);
  return match_from(mask, 0, n, 0);
}

}  // namespace wn
