#include "platform/path_text.h"

#include <gtest/gtest.h>

namespace wn::platform {
namespace {

// The ends a file name can have: none, a root, a relative directory.
TEST(PathTextTest, DirectoryAndLastPart) {
  struct Case {
    const char* path;
    const char* directory;
    const char* base;
  };
  for (const Case& c : {Case{"/bbs/PCB/USERS", "/bbs/PCB", "USERS"}, Case{"/USERS", "/", "USERS"},
                        Case{"USERS", ".", "USERS"}, Case{"PCB/USERS", "PCB", "USERS"},
                        Case{"/bbs/", "/bbs", ""}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(directory_of(c.path), c.directory);
    EXPECT_EQ(base_of(c.path), c.base);
  }
}

}  // namespace
}  // namespace wn::platform
