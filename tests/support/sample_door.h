#pragma once
// A whole door over a sample host tree, in-process: the tree's door
// directory is the current directory, the clock is set, and the door is
// initialised as the host would start it. For the tests of the layers that
// need the door's own hooks (the caller log, the error record); a host-layer
// test takes tests/host/host_harness.h.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/process_exit.h"
#include "door/door.h"
#include "session/door_start.h"
#include "tests/support/env_setting.h"
#include "tests/support/sample_bbs.h"

namespace wn::test {

class SampleDoorTest : public ::testing::Test {
 protected:
  explicit SampleDoorTest(std::vector<std::string> options = {})
      : bbs(options), cwd(bbs.door_dir()) {}

  void SetUp() override {
    d = door_line ? std::make_unique<Door>(*door_line) : std::make_unique<Door>();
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
  // The line the next SetUp builds the door on; none: the real line.
  platform::LinePort* door_line = nullptr;
  std::unique_ptr<Door> d;
};

}  // namespace wn::test
