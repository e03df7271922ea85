#pragma once
// The door's DOS memory blocks (over d.memory, the emulated conventional
// memory). Running out is fatal: the sizes are written to the local screen and
// the door ends with exit code 99.

#include <cstdint>

#include "platform/dos_memory.h"

namespace wn {

struct UtilContext;

// A zero-filled block of size bytes (whole paragraphs) stored in p.
void dos_getmem(UtilContext& d, uint8_t*& p, uint16_t size);
// Releases p's block when p is not null, and sets p to null.
void dos_freemem(platform::MemoryArena& memory, uint8_t*& p);
// The largest block that could be allocated now, in bytes.
uint32_t dos_largest_block(const platform::MemoryArena& memory);

}  // namespace wn
