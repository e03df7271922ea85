#pragma once
// The local keyboard, keys as the PC's BIOS gives them (common/key_decoder
// makes them of the terminal's bytes): this reads the controlling terminal
// the screen paints on and queues its keys; without one only keys pushed
// by a test (or by the door itself) arrive.

#include <cstdint>
#include <deque>
#include <string>

#include "common/key_decoder.h"

namespace wn::platform {

class Keyboard {
 public:
  Keyboard() = default;
  ~Keyboard() = default;
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Reads keys from this descriptor (the screen's terminal_fd(); raw mode is
  // set by the screen's painter). -1 stops reading. TERM says whether the
  // terminal is the linux console (its Shift-F1/F2).
  void attach(int fd);
  int fd() const { return fd_; }

  // BIOS "key waiting": true when a key can be read now. Never blocks.
  bool key_waiting();
  // key_waiting for a look between strings of output: the terminal is read
  // at most once every few milliseconds, so a listing does not make a
  // system call a string; keys already read count at once.
  bool key_glance();
  // BIOS "read key": the next code (0 and then the scan code for extended
  // keys). Blocks in poll while a terminal is attached and nothing is
  // waiting; headless with nothing waiting it returns 255 at once.
  uint8_t read_key();
  // Waits up to timeout_ms for a key; true when one is waiting.
  bool wait_key(int timeout_ms);
  // Milliseconds until a sequence begun at the terminal (a lone ESC, say)
  // is decided, or -1 when none is pending: a wait must end by then, or
  // the key it makes is left waiting until something else wakes the door.
  int ms_until_decided() const;

  // Keys as if typed (tests, and keys the door feeds itself).
  void push_key(uint8_t ch) { queue_.push_back(ch); }
  void push_extended(uint8_t scan) { queue_.push_back(0), queue_.push_back(scan); }
  void push_keys(const std::string& chars) {
    for (char c : chars) queue_.push_back(static_cast<uint8_t>(c));
  }
  // Drops every waiting key.
  void clear() { queue_.clear(); }

 private:
  void pump(int timeout_ms);
  int fd_ = -1;
  int64_t glanced_ms_ = 0;
  KeyDecoder decoder_;
  std::deque<uint8_t> queue_;
};

}  // namespace wn::platform
