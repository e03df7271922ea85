#pragma once
// A sample board for the wall's end-to-end runs: a host tree made by
// make-sample-bbs on drive C:, with the door's configuration, the caller's
// user record and the wall file at hand, and the built door run on it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/door_config.h"
#include "host/door_file.h"
#include "host/user_record.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {

class WallBoard {
 public:
  // `options` go to make-sample-bbs (e.g. "--graphics N").
  explicit WallBoard(const std::vector<std::string>& options = {}) {
    namespace fs = std::filesystem;
    std::string templ = (fs::temp_directory_path() / "wallboard-XXXXXX").string();
    if (!mkdtemp(templ.data())) ADD_FAILURE() << "no scratch directory";
    root_ = templ;
    std::string command = std::string(WN_BUILD_DIR) + "/make-sample-bbs " + root_ + " --drive C";
    for (const std::string& o : options) command += " " + o;
    command += " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // A quiet door: only the wall, the greeting and the presence line.
    DoorConfig c = config();
    c.set_min_security(0);
    c.set_show_stats(false);
    c.set_show_callers(false);
    c.set_show_new_users(false);
    c.set_pause_after_lists(false);
    c.set_ask_unvalidated(false);
    c.set_show_wall(true);
    c.set_wall_size(16);
    c.set_entry_minutes(5);
    c.set_new_user_security(10);
    set_config(c);
  }
  ~WallBoard() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  WallBoard(const WallBoard&) = delete;
  WallBoard& operator=(const WallBoard&) = delete;

  std::string path(const std::string& rel) const { return root_ + "/" + rel; }
  std::string door_dir() const { return path("DOOR"); }
  std::string wall_file() const { return path("DOOR/WALLNOTE.DAT"); }
  std::string caller_log() const { return read(path("PCB/MAIN/CALLER")); }

  DoorConfig config() const {
    DoorConfig c;
    std::string bytes = read(path("DOOR/WALLNOTE.CNF"));
    EXPECT_EQ(bytes.size(), DoorConfig::kSize);
    std::copy_n(bytes.begin(), std::min(bytes.size(), DoorConfig::kSize), c.bytes().begin());
    return c;
  }
  void set_config(const DoorConfig& c) const {
    write(path("DOOR/WALLNOTE.CNF"), std::string(c.bytes().begin(), c.bytes().end()));
  }
  void set_wall_size(int16_t lines) const {
    DoorConfig c = config();
    c.set_wall_size(lines);
    set_config(c);
  }

  // Record n (from 1) of the user file.
  UserRecord user(int n) const {
    UserRecord u;
    std::string all = read(path("PCB/MAIN/USERS"));
    size_t at = static_cast<size_t>(n - 1) * UserRecord::kSize;
    if (all.size() >= at + UserRecord::kSize)
      std::copy_n(all.begin() + static_cast<std::ptrdiff_t>(at), UserRecord::kSize,
                  u.bytes.begin());
    else
      ADD_FAILURE() << "no user record " << n;
    return u;
  }
  void set_user(int n, const UserRecord& u) const {
    std::string all = read(path("PCB/MAIN/USERS"));
    size_t at = static_cast<size_t>(n - 1) * UserRecord::kSize;
    all.replace(at, UserRecord::kSize, std::string(u.bytes.begin(), u.bytes.end()));
    write(path("PCB/MAIN/USERS"), all);
  }
  // The door file as the door left it.
  DoorFile door_file() const {
    DoorFile f;
    std::string bytes = read(path("PCB/PCBOARD.SYS"));
    std::copy_n(bytes.begin(), std::min(bytes.size(), DoorFile::kPrimarySize), f.primary.begin());
    return f;
  }

  // The door on `caller`'s line as the host starts it for the caller of the
  // door file (user record 2 by default).
  DoorProcess::Options door(std::string faketime = {}) const {
    DoorProcess::Options o;
    o.args = {"NONE", "C:\\PCB"};
    o.env = {{"DOSDRIVE_C", root_}};
    o.cwd = door_dir();
    if (!faketime.empty()) {
      // faketime preloads its library ahead of the sanitizer's runtime.
      const char* asan = std::getenv("ASAN_OPTIONS");
      o.env.emplace_back(
          "ASAN_OPTIONS",
          std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0");
    }
    o.faketime = std::move(faketime);
    return o;
  }

  static std::string read(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  static void write(const std::string& file, const std::string& bytes) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << bytes;
  }

 private:
  std::string root_;
};

// "note 01" .. as the lines of a wall file.
inline std::string wall_lines(int first, int last) {
  std::string s;
  char buf[16];
  for (int i = first; i <= last; ++i) {
    std::snprintf(buf, sizeof buf, "note %02d\r\n", i);
    s += buf;
  }
  return s;
}

}  // namespace wn::test
