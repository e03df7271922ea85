#pragma once
// One whole call of the built door on a sample board, and its output as
// plain text, for the end-to-end tests of the door's lists and panels.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "common/cp437.h"
#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {

// What the caller received, after the door ended with code 0.
inline std::string call(const WallBoard& board) {
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  // Read on while the door talks: a line that nobody reads holds it up.
  EXPECT_TRUE(caller.wait_for_hang_up());
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  return caller.transcript();
}

// The caller's bytes without escape sequences, as UTF-8.
inline std::string plain(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      while (i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i]))) ++i;
      continue;
    }
    out += bytes[i];
  }
  return cp437_to_utf8(out);
}

}  // namespace wn::test
