#pragma once
// DOS memory blocks over an emulated 640 KiB arena.

namespace wn::platform {

class MemoryArena {};

}  // namespace wn::platform
