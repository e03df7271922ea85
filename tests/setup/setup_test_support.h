#pragma once
// Running the setup dialogue in-process on scripted answers, in a scratch
// directory of its own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "common/process_exit.h"
#include "setup/dialogue.h"
#include "setup/setup_state.h"

namespace wn::setup::test {

class Scratch {
 public:
  Scratch() {
    std::string templ = (std::filesystem::temp_directory_path() / "wallset-XXXXXX").string();
    if (mkdtemp(templ.data())) path_ = templ;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// One answer a line, each ended with a line feed.
inline std::string lines(std::initializer_list<std::string> answers) {
  std::string s;
  for (const auto& a : answers) s += a + "\n";
  return s;
}

struct Outcome {
  int exit_code = 0;
  std::string transcript;
};

// Runs the dialogue without a terminal on `answers`.
inline Outcome run_setup(SetupRun& s, const std::string& answers) {
  std::istringstream in(answers);
  std::ostringstream out;
  s.answers = &in;
  s.transcript = &out;
  Outcome o;
  try {
    run_dialogue(s);
  } catch (const ProcessExit& e) {
    o.exit_code = e.code;
  }
  s.answers = nullptr;
  s.transcript = nullptr;
  o.transcript = out.str();
  return o;
}

}  // namespace wn::setup::test
