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

namespace wn {
struct TerminalContext;

// How long an ESC from the caller waits for the rest of a sequence.
inline constexpr int32_t kCallerEscapeHoldMs = 50;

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

// `bytes` begins with the ESC. Bytes only, no I/O.
CallerSequence scan_caller_sequence(std::string_view bytes);

// get_key has just taken an ESC from the caller: a sequence that follows
// (waited for at most kCallerEscapeHoldMs) is taken whole and the key is
// 255, none; otherwise the key is the ESC (27) and what follows it stays.
uint8_t caller_escape_key(TerminalContext& d);

}  // namespace wn
