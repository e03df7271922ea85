#pragma once
// Terminal input bytes (UTF-8, xterm / linux console / vt220 / rxvt escape
// sequences, read by common/escape_reader) to keys as the PC's BIOS gives
// them: an ordinary key is its code page 437 character; an extended key is
// 0 followed by its PC scan code (F1..F10 59..68, Shift-F1..F10 84..93,
// Ctrl-F1..F10 94..103, Alt-F1..F10 104..113, Home 71, Up 72, PgUp 73,
// Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83, Alt-letters
// by their scan codes, e.g. Alt-X 45). Pure: time is passed in, so the
// local keyboard reads its terminal and feeds the bytes here.

#include <cstdint>
#include <deque>

#include "common/escape_reader.h"
#include "common/key_sequences.h"
#include "common/utf8.h"

namespace wn {

// An ESC with nothing after it within kEscapeWindowMs is a lone ESC; the
// window runs from each byte of a sequence to the next. A byte after a lone
// ESC that makes no sequence is typed as it would be alone.
class KeyDecoder {
 public:
  // Feeds one byte received at `now_ms`; finished keys are appended to out.
  void feed(uint8_t b, int64_t now_ms, std::deque<uint8_t>& out);
  // Ends a partial sequence whose last byte has waited kEscapeWindowMs or
  // longer.
  void expire(int64_t now_ms, std::deque<uint8_t>& out);
  bool pending() const { return utf8_.partial() || reader_.in_sequence(); }
  // When a pending sequence will be given up, in ms since the epoch of now_ms.
  int64_t deadline() const { return since_ + kEscapeWindowMs; }
  // The linux console's F11 and F12 (ESC [23~, ESC [24~) are its Shift-F1
  // and Shift-F2; elsewhere they are F11 and F12.
  void set_linux_console(bool on) { linux_console_ = on; }

 private:
  bool continue_character(uint8_t b, std::deque<uint8_t>& out);
  void to_utf8(uint8_t b, std::deque<uint8_t>& out);
  void typed(uint8_t b, std::deque<uint8_t>& out);
  void sequence_ended(EscapeReader::Event event, uint8_t b, std::deque<uint8_t>& out) const;
  void after_escape(uint8_t b, std::deque<uint8_t>& out);

  // Past the longest the rest up to a final byte goes too. One out of
  // ECMA-48's order is read to its final byte and makes no key (the
  // caller's keys end such a one at once).
  static constexpr EscapeReader::Rules kKeySequences{.strict = false,
                                                     .longest = kLongestKeySequence};
  EscapeReader reader_{kKeySequences};
  // The caller's decoder: a character code page 437 shows above 127, or
  // none (no control, and no bare 0, of a malformed one).
  Utf8Decoder utf8_;
  int64_t since_ = 0;
  bool linux_console_ = false;
};

}  // namespace wn
