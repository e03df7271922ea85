#pragma once
// A scratch directory that is the current directory for one test, where
// WALLNOTE.DAT lives, and small helpers to write and read the wall file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wn::test {

class ScratchDirectory {
 public:
  ScratchDirectory() {
    namespace fs = std::filesystem;
    std::string templ = (fs::temp_directory_path() / "wall-XXXXXX").string();
    path_ = mkdtemp(templ.data()) ? templ : std::string();
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

inline void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::string read_file(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// "line 1" .. "line n", each with CR LF.
inline std::string numbered_lines(int first, int last) {
  std::string s;
  for (int i = first; i <= last; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

inline std::vector<std::string> numbered(int first, int last) {
  std::vector<std::string> v;
  for (int i = first; i <= last; ++i) v.push_back("line " + std::to_string(i));
  return v;
}

}  // namespace wn::test
