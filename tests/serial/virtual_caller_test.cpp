// The virtual caller's child-process side: the door's end reaches the child
// as COMDEV, the exit code comes back, and a child that hangs is stopped.

#include <gtest/gtest.h>

#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

TEST(VirtualCaller, ChildTalksOnTheLineNamedByComdev) {
  VirtualCaller caller;
  DoorProcess::Options options;
  options.program = "/bin/sh";
  options.args = {"-c",
                  "printf 'on %s\\n' \"$COMDEV\" >&3; IFS= read -r answer <&3;"
                  " printf 'got %s in %s\\n' \"$answer\" \"$PWD\" >&3; exit 7"};
  options.cwd = "/tmp";
  DoorProcess child(caller, options);
  EXPECT_EQ(caller.read_until("\n"), "on fd:3\n");
  caller.send("yes\n");
  EXPECT_EQ(caller.read_until("\n"), "got yes in /tmp\n");
  EXPECT_EQ(child.wait_exit(), 7);
  EXPECT_TRUE(caller.wait_for_hang_up()) << "the child's exit closes the line";
}

TEST(VirtualCaller, ChildThatHangsIsKilledAtTheTimeOut) {
  VirtualCaller caller;
  DoorProcess::Options options;
  options.program = "/bin/sh";
  options.args = {"-c", "echo waiting; exec sleep 60"};
  DoorProcess child(caller, options);
  EXPECT_EQ(child.wait_exit(300ms), std::nullopt);
  EXPECT_FALSE(child.running());
  EXPECT_NE(child.output().find("waiting"), std::string::npos);
}

}  // namespace
}  // namespace wn::test
