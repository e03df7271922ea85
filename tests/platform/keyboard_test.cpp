// The local keyboard: the terminal read, its keys queued.

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/keyboard.h"

namespace wn::platform {
namespace {

TEST(Keyboard, ReadsTheTerminalAndGivesExtendedKeysInTwoReads) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  Keyboard kb;
  kb.attach(fds[0]);
  EXPECT_FALSE(kb.key_waiting());
  ASSERT_EQ(write(fds[1], "q\x1b[6~", 5), 5);  // q, PgDn
  EXPECT_TRUE(kb.wait_key(10000));
  EXPECT_EQ(kb.read_key(), 'q');
  // The leading 0 is handed out alone, so a caller must read again to get the 81.
  EXPECT_EQ(kb.read_key(), 0);
  EXPECT_EQ(kb.read_key(), 81);
  // A lone ESC arrives once the escape delay has passed.
  ASSERT_EQ(write(fds[1], "\x1b", 1), 1);
  // The byte is there already, but the wait must go on until the delay decides that no sequence
  // follows.
  EXPECT_TRUE(kb.wait_key(10000));
  EXPECT_EQ(kb.read_key(), 27);
  // The terminal going away leaves a headless keyboard.
  close(fds[1]);
  EXPECT_FALSE(kb.wait_key(10000));
  // The failed wait has let go of the descriptor, and read_key then answers 255.
  EXPECT_EQ(kb.fd(), -1);
  EXPECT_EQ(kb.read_key(), 255);
  close(fds[0]);
}

TEST(Keyboard, PushedKeysComeFirstInOrder) {
  Keyboard kb;
  kb.push_keys("ab");
  kb.push_extended(59);
  EXPECT_TRUE(kb.key_waiting());
  std::string got;
  while (kb.key_waiting()) got += static_cast<char>(kb.read_key());
  // The explicit length 4 keeps the embedded NUL in the expected string; the semicolon is 59, the
  // extended code pushed last.
  EXPECT_EQ(got, std::string("ab\0;", 4));
}

}  // namespace
}  // namespace wn::platform
