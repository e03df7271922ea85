/*
 * Wraps the arena's calls, counting in bytes where the arena counts in 16-byte paragraphs. A
 * failed allocation leaves by throwing ProcessExit, so dos_getmem returns only with a block in p.
 */
#include "util/memory_blocks.h"

#include <string>

#include "common/process_exit.h"
#include "util/util_context.h"

namespace wn {

void dos_getmem(UtilContext& d, uint8_t*& p, uint16_t size) {
  p = d.memory.allocate(size);
  if (p) return;
  const uint32_t largest = dos_largest_block(d.memory);
  d.local_text("\r\ndos_getmem: Can't allocate " + std::to_string(size) +
               " bytes.\r\nLargest available block is " + std::to_string(largest) + " bytes.");
  throw ProcessExit{kFatalExitCode};
}

void dos_freemem(platform::MemoryArena& memory, uint8_t*& p) {
  if (!p) return;
  memory.release(p);
  // Clearing the caller's pointer makes a second call do nothing.
  p = nullptr;
}

uint32_t dos_largest_block(const platform::MemoryArena& memory) {
  return memory.largest_free_paragraphs() * 16;
}

}  // namespace wn
