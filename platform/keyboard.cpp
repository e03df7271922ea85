/*
 * Reads a terminal's bytes through a decoder into a queue of key codes. pump() does the polling
 * and reading; the calls that look, wait or take a key differ in how long they let it block. End
 * of file or a lasting read error sets the descriptor to -1, and from then on the queue gets
 * pushed keys only.
 */
#include "platform/keyboard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include <poll.h>
#include <unistd.h>

namespace wn::platform {
namespace {

// Steady time, so setting the system clock cannot stretch or cut a deadline.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void Keyboard::attach(int fd) {
  fd_ = fd;
  const char* term = std::getenv("TERM");
  decoder_.set_linux_console(term && std::string_view(term).starts_with("linux"));
}

void Keyboard::pump(int timeout_ms) {
  if (fd_ < 0) return;
  pollfd p{fd_, POLLIN, 0};
  int r = ::poll(&p, 1, timeout_ms);
  if (r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
    uint8_t buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      const int64_t now = now_ms();
      for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i], now, queue_);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      fd_ = -1;  // the terminal went away: the door goes on headless
    }
  }
  // Runs after a time-out too: a pending sequence is decided here when no further byte comes.
  decoder_.expire(now_ms(), queue_);
}

bool Keyboard::key_waiting() {
  if (queue_.empty()) pump(0);
  return !queue_.empty();
}

bool Keyboard::key_glance() {
  constexpr int64_t kGlanceMs = 5;
  if (!queue_.empty() || fd_ < 0) return !queue_.empty();
  const int64_t now = now_ms();
  // After a look at 100 ms, one at 103 returns false without a system call; one at 105 polls.
  if (now - glanced_ms_ < kGlanceMs) return false;
  glanced_ms_ = now;
  return key_waiting();
}

bool Keyboard::wait_key(int timeout_ms) {
  const int64_t end = now_ms() + std::max(0, timeout_ms);
  while (queue_.empty() && fd_ >= 0) {
    int64_t now = now_ms();
    if (now >= end) break;
    int64_t wait = end - now;
    if (decoder_.pending())
      wait = std::min<int64_t>(wait, std::max<int64_t>(0, decoder_.deadline() - now));
    pump(static_cast<int>(wait));
  }
  // With a time-out of 0 the loop ends before polling, so this is the only look.
  if (queue_.empty()) pump(0);
  return !queue_.empty();
}

int Keyboard::ms_until_decided() const {
  if (fd_ < 0 || !decoder_.pending()) return -1;
  // An overdue deadline gives 0, since -1 would mean nothing is pending.
  return static_cast<int>(std::clamp<int64_t>(decoder_.deadline() - now_ms(), 0, kEscapeWindowMs));
}

uint8_t Keyboard::read_key() {
  while (queue_.empty()) {
    // Checked on each pass, because pump() may lose the terminal during the wait.
    if (fd_ < 0) return 255;
    int wait = -1;
    if (decoder_.pending())
      wait = static_cast<int>(std::max<int64_t>(0, decoder_.deadline() - now_ms()));
    pump(wait);
  }
  uint8_t k = queue_.front();
  queue_.pop_front();
  return k;
}

}  // namespace wn::platform
