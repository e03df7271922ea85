// Any bytes as the lines of a translation file: every line parses without
// fault, its word holds no separator, and a caller's word quoted for the
// command interpreter stays one quoted word.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/command_translation.h"
#include "platform/process.h"

namespace {

bool separator(char c) { return static_cast<uint8_t>(c) <= ' ' || c == ';' || c == ','; }

void check_quoted(std::string_view word) {
  const std::string q = wn::platform::shell_quote(word);
  if (q.size() < 2 || q.front() != '\'' || q.back() != '\'') std::abort();
  // Inside the quotes a ' only ever appears as the sequence '\''.
  std::string_view inner(q);
  inner = inner.substr(1, inner.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] != '\'') continue;
    if (inner.substr(i, 4) != "'\\''") std::abort();
    i += 3;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  while (!in.empty()) {
    size_t end = in.find('\n');
    std::string_view line = in.substr(0, end);
    in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
    auto parsed = wn::parse_translation_line(line.substr(0, 129));
    if (parsed) {
      for (char c : parsed->word)
        if (separator(c)) std::abort();
      if (parsed->translation.find(';') != std::string::npos) std::abort();
      if (parsed->translation.size() > 129) std::abort();
    }
    check_quoted(line);
  }
  return 0;
}
