#pragma once
// How often a text stands in what a screen, a file or a caller received
// (overlapping places count each).

#include <cstddef>
#include <string_view>

namespace wn::test {

inline size_t count_of(std::string_view haystack, std::string_view needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

}  // namespace wn::test
