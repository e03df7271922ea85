#include "util/memory_blocks.h"

#include <string>

#include "common/process_exit.h"
#include "util/util_context.h"

namespace wn {

void dos_getmem(UtilContext& d, uint8_t*& p, uint16_t size) {
  p = d.memory.allocate(size);
  if (p) return;
  const uint32_t largest = d.memory.largest_free_paragraphs() * 16;
  d.local_text("\r\ndos_getmem: Can't allocate " + std::to_string(size) +
               " bytes.\r\nLargest available block is " + std::to_string(largest) + " bytes.");
  throw ProcessExit{kFatalExitCode};
}

void dos_freemem(UtilContext& d, uint8_t*& p) {
  if (!p) return;
  d.memory.release(p);
  p = nullptr;
}

uint32_t dos_largest_block(UtilContext& d) { return d.memory.largest_free_paragraphs() * 16; }

}  // namespace wn
