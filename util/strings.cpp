/*
 * Trims, upper-cases and replaces in the caller's string itself, while padding and cutting return
 * new ones. Work goes byte by byte, with no state kept between calls. The environment test uses
 * upper_case, so a value of on counts as ON.
 */
#include "util/strings.h"

#include <algorithm>

#include "platform/environment.h"

namespace wn {

// Compared unsigned: a byte above 127 can be negative as plain char and would be trimmed too.
void trim_right(std::string& s) {
  size_t n = s.size();
  while (n > 0 && static_cast<uint8_t>(s[n - 1]) <= 32) --n;
  s.resize(n);
}

void trim_left(std::string& s) {
  size_t n = 0;
  while (n < s.size() && static_cast<uint8_t>(s[n]) <= 32) ++n;
  s.erase(0, n);
}

void upper_case(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

std::string pad_field(std::string_view s, int width) {
  if (width <= 0) return {};
  if (width > 80) width = 80;
  std::string out(s.substr(0, 80));
  // Pads or cuts: abc becomes ab at width 2 and gains two blanks at 5.
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

void replace_text(std::string& s, std::string_view old_text, std::string_view new_text) {
  old_text = old_text.substr(0, 128);
  new_text = new_text.substr(0, 128);
  s.resize(std::min(s.size(), kMaxString));
  if (old_text.empty()) return;
  // The bound stops a replacement that contains old_text: a to aa turns a single a into eleven,
  // then ends.
  for (int i = 0; i < 10; ++i) {
    size_t at = s.find(old_text);
    if (at == std::string::npos) break;
    s.replace(at, old_text.size(), new_text);
    if (s.size() > kMaxString) s.resize(kMaxString);
  }
}

void replace_control_chars(std::string& s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
}

int char_position(char c, std::string_view s) {
  size_t at = s.find(c);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

bool env_flag_on(std::string_view name) {
  auto v = platform::get_env(name);
  if (!v) return false;
  std::string value = v->substr(0, 20);
  upper_case(value);
  return value == "ON";
}

std::string cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

}  // namespace wn
