#include "common/key_decoder.h"

#include <string>
#include <string_view>

namespace wn {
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

}  // namespace

void KeyDecoder::feed(uint8_t b, int64_t now, std::deque<uint8_t>& out) {
  if (utf8_.partial() && continue_character(b, out)) return;
  // The window of a sequence runs from each of its bytes on, so one that
  // arrives in pieces is still one key.
  since_ = now;
  const EscapeReader::Event event = reader_.feed(b);
  switch (event) {
    case EscapeReader::Event::none:
    case EscapeReader::Event::overlong: return;  // no key is that long: all of it goes
    case EscapeReader::Event::text: typed(b, out); return;
    case EscapeReader::Event::csi:
    case EscapeReader::Event::ss3: sequence_ended(event, b, out); return;
    case EscapeReader::Event::escape: after_escape(b, out); return;
    case EscapeReader::Event::broken:
      // Not a byte of any sequence: the sequence so far is dropped whole
      // and the byte with it, unless it is the ESC that begins the next.
      return;
  }
}

// Inside a UTF-8 character: true when b was one of its bytes; a byte that
// is none drops the character so far and is read as any other.
bool KeyDecoder::continue_character(uint8_t b, std::deque<uint8_t>& out) {
  if ((b & 0xC0) != 0x80) {
    utf8_.reset();
    return false;
  }
  to_utf8(b, out);
  return true;
}

void KeyDecoder::to_utf8(uint8_t b, std::deque<uint8_t>& out) {
  std::string ch;
  utf8_.feed(b, ch);
  for (char c : ch) out.push_back(static_cast<uint8_t>(c));
}

// A byte outside any sequence.
void KeyDecoder::typed(uint8_t b, std::deque<uint8_t>& out) {
  if (b >= 0x80) {
    to_utf8(b, out);  // a stray continuation byte goes
  } else if (b == 0) {
    // Ctrl-@ is an extended key on the PC (scan code 3): a bare 0 would
    // leave the reader waiting for a scan code for ever.
    out.push_back(0);
    out.push_back(kCtrlAt);
  } else {
    out.push_back(b == 0x7F ? 8 : b);  // the PC's Backspace is 8
  }
}

void KeyDecoder::sequence_ended(EscapeReader::Event event, uint8_t b,
                                std::deque<uint8_t>& out) const {
  const uint8_t scan = event == EscapeReader::Event::ss3 ? cursor_key(static_cast<char>(b), 1)
                                                         : sequence_key(reader_, linux_console_);
  if (scan == 0) return;  // a sequence of no key the PC has
  out.push_back(0);
  out.push_back(scan);
}

// ESC and a key: Alt and the key, or the ESC and the key typed as it would
// be alone; a second ESC makes the first a lone one and waits itself (the
// reader has begun its sequence).
void KeyDecoder::after_escape(uint8_t b, std::deque<uint8_t>& out) {
  if (const uint8_t scan = alt_scan(b); scan != 0) {
    out.push_back(0);
    out.push_back(scan);
    return;
  }
  out.push_back(27);
  if (!reader_.in_sequence()) typed(b, out);
}

void KeyDecoder::expire(int64_t now, std::deque<uint8_t>& out) {
  if (now - since_ < kEscapeWindowMs) return;
  // A sequence given up: a lone ESC, or ESC O as Alt-O. An unfinished
  // sequence is no typing, and an unfinished UTF-8 character is dropped.
  if (reader_.state() == EscapeReader::State::escape) {
    out.push_back(27);
  } else if (reader_.state() == EscapeReader::State::ss3) {
    out.push_back(0);
    out.push_back(alt_scan('O'));
  }
  reader_.reset();
  utf8_.reset();
}

}  // namespace wn
