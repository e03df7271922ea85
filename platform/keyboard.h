#pragma once
// The local keyboard, keys as the PC's BIOS gives them: an ordinary key is
// its code page 437 character; an extended key is 0 followed by its PC scan
// code (F1..F10 59..68, Shift-F1..F10 84..93, Ctrl-F1..F10 94..103,
// Alt-F1..F10 104..113, Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79,
// Down 80, PgDn 81, Ins 82, Del 83, Alt-letters by their scan codes, e.g.
// Alt-X 45). Keys come from the controlling terminal the screen paints on;
// without one only keys pushed by a test (or by the door itself) arrive.

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "common/escape_reader.h"

namespace wn::platform {

// Terminal input bytes (UTF-8, xterm / linux console / vt220 / rxvt escape
// sequences, read by common/escape_reader) to PC key codes. Pure: time is
// passed in. An ESC with nothing
// after it within kEscapeDelayMs is a lone ESC; the window runs from each
// byte of a sequence to the next.
class KeyDecoder {
 public:
  static constexpr int kEscapeDelayMs = 50;
  // Feeds one byte received at `now_ms`; finished keys are appended to out.
  void feed(uint8_t b, int64_t now_ms, std::deque<uint8_t>& out);
  // Ends a partial sequence whose last byte has waited kEscapeDelayMs or
  // longer.
  void expire(int64_t now_ms, std::deque<uint8_t>& out);
  bool pending() const { return !utf8_.empty() || reader_.in_sequence(); }
  // When a pending sequence will be given up, in ms since the epoch of now_ms.
  int64_t deadline() const { return since_ + kEscapeDelayMs; }
  // The linux console's F11 and F12 (ESC [23~, ESC [24~) are its Shift-F1
  // and Shift-F2; elsewhere they are F11 and F12.
  void set_linux_console(bool on) { linux_console_ = on; }

 private:
  // Keys' sequences are 16 bytes at most; past that the rest up to a final
  // byte goes too. One out of ECMA-48's order is read to its final byte and
  // makes no key (the caller's keys end such a one at once).
  static constexpr EscapeReader::Rules kKeySequences{.strict = false, .longest = 16};
  EscapeReader reader_{kKeySequences};
  std::string utf8_;  // a character so far
  int64_t since_ = 0;
  bool linux_console_ = false;
};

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
