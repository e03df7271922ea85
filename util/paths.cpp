#include "util/paths.h"

#include <algorithm>
#include <cstdint>

#include "util/strings.h"

namespace wn {
namespace {

constexpr size_t kMax = 50;

std::string upper_cut(std::string s) {
  upper_case(s);
  return cut(s, kMax);
}

// Length of the drive and directory part: up to and including the last
// "\", "/" or ":" (a Linux path names its directories with "/").
size_t directory_length(std::string_view path) {
  size_t at = path.find_last_of("\\/:");
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace

std::string path_join(std::string_view dir, std::string_view name) {
  std::string out = cut(dir, kMax);
  if (out.empty() || out.back() != '\\') out += '\\';
  out += cut(name, kMax);
  return upper_cut(out);
}

std::string path_concat(std::string_view a, std::string_view b, std::string_view c) {
  return upper_cut(cut(a, kMax) + cut(b, kMax) + cut(c, kMax));
}

std::string path_directory(std::string_view path) {
  std::string p = cut(path, kMax);
  p.resize(directory_length(p));
  if (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  return p;
}

std::string path_base_name(std::string_view path) {
  // The directories are dropped before the cut: a Linux path may be longer
  // than a DOS one, and its name is at the end.
  std::string name = cut(path.substr(directory_length(path)), kMax);
  name = name.substr(0, name.find('.'));
  return name.substr(0, 8);
}

std::string strip_path(std::string_view name) {
  std::string given = cut(name, kMax);
  std::string s = given;
  for (char& c : s)
    if (c == '/') c = '\\';
  if (s.empty() || static_cast<uint8_t>(s[0]) < 'A') return given;
  if (s.size() <= 2 || s[1] == ':' || s[0] == '\\') return s.substr(directory_length(s));
  return given;
}

}  // namespace wn
