/*
 * Bounded assignment and append: the joined text is cut as a whole, so 200 characters plus 100
 * keep 255.
 */
#include "util/heap_strings.h"

#include "util/strings.h"

namespace wn {

void savestr(std::string& p, std::string_view text) { p.assign(text.substr(0, kMaxString)); }

void append_heap_string(std::string& p, std::string_view text) {
  std::string joined = p;
  joined += text.substr(0, 128);
  savestr(p, joined);
}

void free_heap_string(std::string& p) { p.clear(); }

}  // namespace wn
