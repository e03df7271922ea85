#include "platform/keyboard.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <poll.h>
#include <unistd.h>

#include "common/cp437.h"

namespace wn::platform {
namespace {

// PC scan codes.
constexpr uint8_t kF1 = 59, kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
constexpr uint8_t kF11 = 133, kF12 = 134;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79;
constexpr uint8_t kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116;
constexpr uint8_t kCtrlAt = 3;

// Alt with a letter or digit: the scan code of that key.
uint8_t alt_scan(uint8_t c) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kFirst[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  for (size_t r = 0; r < 3; ++r) {
    size_t at = kRows[r].find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<uint8_t>(kFirst[r] + at);
  }
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

// A function key 1..12 with the xterm modifier number (1 none, 2 shift,
// 3 alt, 5 ctrl).
uint8_t function_key(int n, int modifier) {
  if (n < 1 || n > 12) return 0;
  if (n > 10) return n == 11 ? kF11 : kF12;
  const auto k = static_cast<uint8_t>(n - 1);
  switch (modifier) {
    case 2: return static_cast<uint8_t>(kShiftF1 + k);
    case 3: return static_cast<uint8_t>(kAltF1 + k);
    case 5: return static_cast<uint8_t>(kCtrlF1 + k);
    default: return static_cast<uint8_t>(kF1 + k);
  }
}

uint8_t cursor_key(char final_byte, int modifier) {
  switch (final_byte) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return modifier == 5 ? kCtrlRight : kRight;
    case 'D': return modifier == 5 ? kCtrlLeft : kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return function_key(1, modifier);
    case 'Q': return function_key(2, modifier);
    case 'R': return function_key(3, modifier);
    case 'S': return function_key(4, modifier);
    default: return 0;
  }
}

// ESC [ n ~ keys of xterm, vt220 and the linux console.
uint8_t tilde_key(int n, int modifier, bool linux_console) {
  switch (n) {
    case 1:
    case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4:
    case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function_key(n - 10, modifier);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function_key(n - 11, modifier);
    // F11 and F12 of xterm; the linux console sends 23..34 for Shift-F1..F10.
    case 23:
    case 24:
      return linux_console && modifier == 1 ? static_cast<uint8_t>(kShiftF1 + (n - 23))
                                            : function_key(n - 12, modifier);
    case 25:
    case 26: return static_cast<uint8_t>(kShiftF1 + 2 + (n - 25));
    case 28:
    case 29: return static_cast<uint8_t>(kShiftF1 + 4 + (n - 28));
    case 31:
    case 32:
    case 33:
    case 34: return static_cast<uint8_t>(kShiftF1 + 6 + (n - 31));
    default: return 0;
  }
}

// The key of a whole control sequence, 0 when unknown.
uint8_t sequence_key(const EscapeReader& seq, bool linux_console) {
  const uint8_t final_byte = seq.final_byte();
  if (seq.bracketed()) {
    // linux console F1..F5: ESC [ [ A..E
    const bool letter = seq.length() == 4 && final_byte >= 'A' && final_byte <= 'E';
    return letter ? function_key(final_byte - 'A' + 1, 1) : 0;
  }
  if (seq.intermediates() || seq.other_parameters()) return 0;
  for (size_t i = 0; i < seq.fields(); ++i)
    if (seq.field(i).above(999)) return 0;
  const int n = static_cast<int>(seq.field(0).value);
  const int modifier = seq.field(1).value == 0 ? 1 : static_cast<int>(seq.field(1).value);
  if (final_byte == '~') return tilde_key(n, modifier, linux_console);
  return cursor_key(static_cast<char>(final_byte), modifier);
}

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void KeyDecoder::feed(uint8_t b, int64_t now, std::deque<uint8_t>& out) {
  if (!utf8_.empty()) {
    // Inside a UTF-8 character.
    if ((b & 0xC0) != 0x80) {
      utf8_.clear();
      feed(b, now, out);
      return;
    }
    utf8_ += static_cast<char>(b);
    const auto lead = static_cast<uint8_t>(utf8_[0]);
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (utf8_.size() == need) {
      out.push_back(static_cast<uint8_t>(cp437(utf8_)[0]));
      utf8_.clear();
    }
    return;
  }
  // The window of a sequence runs from each of its bytes on, so one that
  // arrives in pieces is still one key.
  since_ = now;
  const EscapeReader::Event event = reader_.feed(b);
  switch (event) {
    case EscapeReader::Event::none:
    case EscapeReader::Event::overlong: return;  // no key is that long: all of it goes
    case EscapeReader::Event::text:
      if (b >= 0xC0) {
        utf8_ += static_cast<char>(b);
      } else if (b >= 0x80) {
        // A stray continuation byte.
      } else if (b == 0) {
        // Ctrl-@ is an extended key on the PC (scan code 3): a bare 0
        // would leave the reader waiting for a scan code for ever.
        out.push_back(0);
        out.push_back(kCtrlAt);
      } else {
        out.push_back(b == 0x7F ? 8 : b);  // the PC's Backspace is 8
      }
      return;
    case EscapeReader::Event::csi:
    case EscapeReader::Event::ss3:
      if (const uint8_t scan = event == EscapeReader::Event::ss3
                                   ? cursor_key(static_cast<char>(b), 1)
                                   : sequence_key(reader_, linux_console_);
          scan != 0) {
        out.push_back(0);
        out.push_back(scan);
      }
      return;
    case EscapeReader::Event::escape:
      // ESC and a key: Alt and the key, or both as they came; a second
      // ESC makes the first a lone one and waits itself.
      if (b == 0x1b) {
        out.push_back(27);
        reader_.feed(b);
      } else if (const uint8_t scan = alt_scan(b); scan != 0) {
        out.push_back(0);
        out.push_back(scan);
      } else {
        out.push_back(27);
        out.push_back(b);
      }
      return;
    case EscapeReader::Event::broken:
      // Not a byte of any sequence: the sequence so far is dropped whole,
      // an ESC starts the next one, anything else goes with it.
      if (b == 0x1b) reader_.feed(b);
      return;
  }
}

void KeyDecoder::expire(int64_t now, std::deque<uint8_t>& out) {
  if (now - since_ < kEscapeDelayMs) return;
  // A sequence given up: a lone ESC, or ESC O as Alt-O. An unfinished
  // sequence is no typing, and an unfinished UTF-8 character is dropped.
  if (reader_.state() == EscapeReader::State::escape) {
    out.push_back(27);
  } else if (reader_.state() == EscapeReader::State::ss3) {
    out.push_back(0);
    out.push_back(alt_scan('O'));
  }
  reader_.reset();
  utf8_.clear();
}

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
  if (queue_.empty()) pump(0);
  return !queue_.empty();
}

int Keyboard::ms_until_decided() const {
  if (fd_ < 0 || !decoder_.pending()) return -1;
  return static_cast<int>(
      std::clamp<int64_t>(decoder_.deadline() - now_ms(), 0, KeyDecoder::kEscapeDelayMs));
}

uint8_t Keyboard::read_key() {
  while (queue_.empty()) {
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
