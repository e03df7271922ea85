#pragma once
// A pseudo-terminal for the door's sysop console (DoorProcess::Options::
// sysop_terminal): what the door paints there is read and dropped by a
// thread of its own, so a door that paints never blocks on a full terminal;
// press() types the sysop's keys.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

namespace wn::test {

class SysopPty {
 public:
  SysopPty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty";
      return;
    }
    path_ = ttyname(slave_);
    reader_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 50) == 1 && read(master_, buf, sizeof buf) < 0) break;
      }
    });
  }
  ~SysopPty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  SysopPty(const SysopPty&) = delete;
  SysopPty& operator=(const SysopPty&) = delete;

  const std::string& path() const { return path_; }
  void press(std::string_view keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

}  // namespace wn::test
