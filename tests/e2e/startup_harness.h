#pragma once
// The built door run on a sample host tree for start-up and exit: every
// screen of WALLNOTE.CNF off, so a run is the start-up, the title, the
// greeting, the presence line and the exit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/door_file.h"
#include "host/user_record.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {

// A fatal stop pauses 15 seconds for the sysop; run fatal cases fast.
inline constexpr const char* kFastClock = "@2026-01-15 12:00:00 x50";

class StartupTest : public ::testing::Test {
 protected:
  explicit StartupTest(std::vector<std::string> options = {})
      : bbs(with_defaults(std::move(options))) {}

  static std::vector<std::string> with_defaults(std::vector<std::string> o) {
    o.insert(o.begin(), {"--drive", "C", "--screens", "off", "--logon", "11:55"});
    return o;
  }

  // The door's options: its directory, the drive mapping, and a clock set
  // from outside (faketime is preloaded before the sanitizer runtime).
  static DoorProcess::Options options_for(const SampleBbs& tree, std::vector<std::string> args,
                                          std::string faketime = "@2026-01-15 12:00:00") {
    DoorProcess::Options o;
    o.args = std::move(args);
    o.env = tree.env();
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    o.env.emplace_back("ASAN_OPTIONS",
                       asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0");
    o.cwd = tree.door_dir();
    o.faketime = std::move(faketime);
    return o;
  }
  DoorProcess::Options options(std::vector<std::string> args,
                               std::string faketime = "@2026-01-15 12:00:00") const {
    return options_for(bbs, std::move(args), std::move(faketime));
  }

  // An old date on a file, to see whether the door wrote it.
  static void age(const SampleBbs& tree, const std::string& rel) {
    std::filesystem::last_write_time(
        tree.path(rel), std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  }
  static bool written(const SampleBbs& tree, const std::string& rel) {
    auto age = std::filesystem::file_time_type::clock::now() -
               std::filesystem::last_write_time(tree.path(rel));
    return age < std::chrono::hours(1);
  }

  static std::string entry(std::string s) {
    s.resize(62, ' ');
    return s + "\r\n";
  }

  std::string door_err() const { return bbs.read("DOOR/$door.err"); }

  SampleBbs bbs;
};

}  // namespace wn::test
