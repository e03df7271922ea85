// What the sysop is told to run so that the door's user may write a file:
// the owner's bit, the group's, or a new owner or group.

#include "platform/file_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace wn::platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

TEST(WriteAdvice, NamesTheOwnerTheDoorsUserAndWhatToRun) {
  std::string templ = (fs::temp_directory_path() / "advice-XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  const std::string dir = templ;
  const std::string file = dir + "/WALLNOTE.DAT";
  std::ofstream(file) << "note\r\n";
  chmod(file.c_str(), 0444);

  // The door's user owns it: its own write bit.
  std::string said = write_advice(file);
  EXPECT_NE(said.find(file + " is owned by "), std::string::npos) << said;
  EXPECT_NE(said.find("(mode 0444), the door runs as "), std::string::npos) << said;
  EXPECT_TRUE(said.ends_with(": chmod u+w " + file)) << said;
  // A file that is not there: its directory, which the new file goes into.
  EXPECT_NE(write_advice(dir + "/NEW.DAT").find("the directory " + dir + " is owned by "),
            std::string::npos);

  if (geteuid() == 0) {
    // Another user's file in the door's group: the group's bit.
    ASSERT_EQ(chown(file.c_str(), kNobody, getegid()), 0);
    said = write_advice(file);
    EXPECT_TRUE(said.ends_with(": chmod g+w " + file)) << said;
    // Another user's and another group's: a new owner, or the door's group.
    ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
    said = write_advice(file);
    EXPECT_NE(said.find("is owned by nobody:"), std::string::npos) << said;
    EXPECT_NE(said.find(": chown root " + file + " and chmod u+w " + file + ", or chgrp root " +
                        file + " and chmod g+w " + file),
              std::string::npos)
        << said;
  } else {
    std::printf("the other owners need root to make: not tried\n");
  }
  fs::remove_all(dir);
}

// A path named as the caller's line: a FIFO or a plain file is no device
// at all, whatever its access.
TEST(LineDeviceFault, WhatThePathIs) {
  std::string templ = (fs::temp_directory_path() / "device-XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  const std::string dir = templ;
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  std::ofstream(dir + "/file") << "x";
  EXPECT_EQ(line_device_fault(dir + "/none"), DeviceFault::missing);
  EXPECT_EQ(line_device_fault(dir + "/fifo"), DeviceFault::not_a_device);
  EXPECT_EQ(line_device_fault(dir + "/file"), DeviceFault::not_a_device);
  EXPECT_EQ(line_device_fault(dir), DeviceFault::not_a_device);
  EXPECT_EQ(line_device_fault("/dev/null"), DeviceFault::none);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wn::platform
