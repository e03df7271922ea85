#pragma once
// UTF-8 on the caller's line. The door speaks code page 437 and keeps its
// files in it; a caller whose terminal decodes UTF-8 gets each byte as the
// character it shows, and what such a caller types comes back as code page
// 437. Both directions are byte filters with no I/O.

#include <cstddef>
#include <cstdint>
#include <string>

namespace wn {

// Appends the door's bytes as UTF-8: text and the control codes terminals
// act on (NUL, BEL, BS, TAB, LF, FF, CR, ESC) as they are, every other
// byte as the character it shows on a code page 437 terminal (24 is "↑").
void append_cp437_as_utf8(const uint8_t* bytes, size_t n, std::string& out);

// The caller's UTF-8, a byte at a time (a character may arrive split over
// reads). Characters below 128 pass as they are; others become their code
// page 437 byte. A character code page 437 does not show above 127, and any
// malformed or overlong sequence, is dropped.
class Utf8Decoder {
 public:
  void feed(uint8_t b, std::string& out);
  void reset() { needed_ = 0; }
  bool partial() const { return needed_ > 0; }  // within a character

 private:
  void finish(std::string& out);

  char32_t partial_ = 0;
  char32_t least_ = 0;  // the smallest character the sequence may encode
  int needed_ = 0;      // continuation bytes still to come
};

}  // namespace wn
