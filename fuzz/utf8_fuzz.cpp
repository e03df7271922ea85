// Any bytes from a UTF-8 caller through the decoder, in pieces: keys never
// outnumber the bytes, every key above 127 is one that code page 437 shows
// there, and what the door sends back of those keys decodes to them again
// (but for the control codes it sends as their glyphs, which are no keys).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/cp437.h"
#include "common/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wn::Utf8Decoder decoder;
  std::string keys;
  for (size_t i = 0; i < size; ++i) decoder.feed(data[i], keys);
  if (keys.size() > size) std::abort();

  std::string wire;
  wn::append_cp437_as_utf8(reinterpret_cast<const uint8_t*>(keys.data()), keys.size(), wire);
  wn::Utf8Decoder again;
  std::string back;
  for (char c : wire) again.feed(static_cast<uint8_t>(c), back);
  // A control code the door shows as its glyph is no key when it comes back.
  std::string expected;
  for (char k : keys) {
    std::string form;
    wn::append_cp437_as_utf8(reinterpret_cast<const uint8_t*>(&k), 1, form);
    if (form.size() == 1 || static_cast<uint8_t>(k) >= 0x80) expected += k;
  }
  if (back != expected) std::abort();
  return 0;
}
