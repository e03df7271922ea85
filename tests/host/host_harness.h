#pragma once
// A door over a sample host tree, in-process: the tree's door directory is
// the current directory, the clock is set, and the door is initialised as
// the host would start it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/door_start.h"
#include "tests/support/sample_bbs.h"
#include "door/door.h"
#include "common/process_exit.h"

namespace wn::test {

// Sets (or unsets) an environment variable for the life of the object.
class EnvSetting {
 public:
  EnvSetting(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~EnvSetting() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class HostTest : public ::testing::Test {
 protected:
  explicit HostTest(std::vector<std::string> options = {}) : bbs(options), cwd(bbs.door_dir()) {}

  void SetUp() override {
    d = std::make_unique<Door>();
    set_time(12, 0);
    door_init(*d, {"WALLNOTE.CNF", bbs.system_dir()});
  }

  // 15 January 2026 at hh:mm, unless another day is given.
  void set_time(int hour, int minute, int day = 15) {
    d->clock.set({2026, 1, day, hour, minute, 0, 0, 4});
  }

  // The exit code when `f` ends the door, nullopt when it returns.
  static std::optional<int> exit_code(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProcessExit& e) {
      return e.code;
    }
    return std::nullopt;
  }

  std::string door_err() const { return bbs.read("DOOR/$door.err"); }
  // The local screen, one trimmed row a line.
  std::string screen() const {
    std::string out;
    for (int r = 1; r <= 25; ++r) out += d->screen.row_trimmed(r) + "\n";
    return out;
  }

 public:
  SampleBbs bbs;
  InDirectory cwd;
  std::unique_ptr<Door> d;
};

}  // namespace wn::test
