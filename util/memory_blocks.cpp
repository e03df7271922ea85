#include "util/memory_blocks.h"

#include <string>

#include "terminal/output.h"
#include "util/door.h"
#include "util/process_exit.h"

namespace wn {

void dos_getmem(Door& d, uint8_t*& p, uint16_t size) {
  p = d.memory.allocate(size);
  if (p) return;
  const uint32_t largest = d.memory.largest_free_paragraphs() * 16;
  write_local(d, "\r\ndos_getmem: Can't allocate " + std::to_string(size) +
                     " bytes.\r\nLargest available block is " + std::to_string(largest) + " bytes.");
  throw ProcessExit{99};
}

void dos_freemem(Door& d, uint8_t*& p) {
  if (!p) return;
  d.memory.release(p);
  p = nullptr;
}

uint32_t dos_largest_block(Door& d) { return d.memory.largest_free_paragraphs() * 16; }

}  // namespace wn
