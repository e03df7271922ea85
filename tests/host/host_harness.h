#pragma once
// The host layer over a sample host tree, in-process: the tree's door
// directory is the current directory, the clock is set, and the host's
// facts are as the door's start leaves them before it reads a host file.
// What the layer hands up (a fatal stop, a log line, text for the screen)
// is recorded by the test context, not carried out.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/layer_contexts.h"
#include "tests/support/sample_bbs.h"
#include "util/dos_file_layer.h"
#include "util/paths.h"

namespace wn::test {

class HostTest : public ::testing::Test {
 protected:
  explicit HostTest(std::vector<std::string> options = {}) : bbs(options), cwd(bbs.door_dir()) {}

  void SetUp() override {
    d = std::make_unique<TestHostContext>();
    set_time(12, 0);
    init_file_layer(*d);
    HostState& h = d->host;
    // Before the door file is read: blank, the display on, a local call.
    std::fill(h.door_file.primary.begin(), h.door_file.primary.end(), uint8_t{' '});
    h.door_file.set_display(true);
    h.door_file.set_connect_speed("Local");
    h.door_file.set_dte_speed("19200");
    h.config_name = "WALLNOTE.CNF";
    h.system_dir = bbs.system_dir();
    h.door_bat_name = path_join(h.system_dir, "$DOOR.BAT");
    h.door_sys_name = path_join(h.system_dir, "PCBOARD.SYS");
    h.ext_user_name = "EXTUSER";
    h.confinfo_name = "CONFINFO";
  }

  // 15 January 2026 at hh:mm, unless another day is given.
  void set_time(int hour, int minute, int day = 15) {
    d->clock.set({2026, 1, day, hour, minute, 0, 0, 4});
  }

 public:
  SampleBbs bbs;
  InDirectory cwd;
  std::unique_ptr<TestHostContext> d;
};

}  // namespace wn::test
