#pragma once
// The caller's cursor and function keys. A terminal sends each as an ANSI/VT
// sequence: ESC "[" parameters and a final byte (CSI), or ESC "O" and a
// final byte (SS3). Taken byte by byte, its ESC would erase the caller's
// answer and the rest ("[A") be typed in; the door has no use for these
// keys, so a whole sequence that arrives together is one key that means
// nothing. An ESC with nothing of a sequence after it stays ESC.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/escape_reader.h"
#include "common/key_sequences.h"

namespace wn {
struct TerminalContext;

// What the caller's bytes that begin with an ESC make.
struct CallerSequence {
  enum class Kind {
    lone,      // the ESC alone: what follows is not a sequence
    partial,   // a sequence so far, not yet ended
    complete,  // a whole sequence of `length` bytes, the ESC included
  };
  Kind kind = Kind::lone;
  size_t length = 0;
};

// The caller's bytes after an ESC as they arrive, read by one reader: each
// look gives all the bytes so far (the ESC first, each look's bytes those
// of the one before and more), and only the new ones are read. Once the
// answer is known it stays. Bytes only, no I/O. The sequence is read in
// ECMA-48's strict order (parameters, intermediates, the final byte),
// kLongestKeySequence bytes at most (common/escape_reader); anything else
// is no sequence.
class CallerSequenceReader {
 public:
  CallerSequenceReader();
  CallerSequence read(std::string_view bytes);

 private:
  EscapeReader reader_;
  size_t read_ = 1;  // the ESC
  CallerSequence found_{CallerSequence::Kind::partial, 0};
};

// `bytes` begins with the ESC: what they make, read at once.
CallerSequence scan_caller_sequence(std::string_view bytes);

// How long a sequence waits for its next byte on a line of `bps` (the
// connect speed; 0 when unknown): ten character times, never less than
// kEscapeWindowMs, so that a slow line's cursor key is whole too.
int32_t caller_escape_window_ms(int32_t bps);

// The wait for the rest of a sequence, apart from the line and the clock:
// each look gives what has arrived (the ESC first) and the time, and is
// told whether the sequence is whole, given up, or how long to wait on.
// The window runs from the last byte that arrived, not from the ESC.
class EscapeWait {
 public:
  EscapeWait(int32_t window_ms, int32_t now_ms) : window_ms_(window_ms), last_byte_ms_(now_ms) {}
  struct Step {
    CallerSequence::Kind kind;  // partial: wait on
    size_t length = 0;          // of a complete sequence, the ESC included
    int32_t wait_ms = 0;        // for a partial one: at most this long
  };
  // `now_ms` in ms since midnight; a clock that went back (past midnight)
  // gives up the sequence.
  Step look(std::string_view bytes, int32_t now_ms);

 private:
  CallerSequenceReader sequence_;
  int32_t window_ms_;
  int32_t last_byte_ms_;
  size_t seen_ = 1;  // the ESC
};

// get_key has just taken an ESC from the caller: a sequence that follows
// (its bytes each within the line's window of the one before) is taken
// whole and the key is 255, none; otherwise the key is the ESC (27) and
// what follows it stays.
uint8_t caller_escape_key(TerminalContext& d);

}  // namespace wn
