#pragma once
// A scratch directory that is the current directory for one test, and
// files in it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/clock.h"
#include "tests/support/text_count.h"

namespace wn::test {

class ScratchDir {
 public:
  ScratchDir() {
    namespace fs = std::filesystem;
    std::string templ = (fs::temp_directory_path() / "wn-util-XXXXXX").string();
    if (!mkdtemp(templ.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = fs::canonical(templ).string();
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
  ~ScratchDir() {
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
  std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                          ? std::filesystem::path(".")
                                          : std::filesystem::path(name).parent_path());
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::string read_file(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A fixed clock, so reports' 3-second pauses and the fatal stop's 15-second
// pause pass without waiting.
inline void set_test_clock(platform::Clock& clock) { clock.set({2000, 1, 3, 12, 0, 0, 0, 1}); }

}  // namespace wn::test
