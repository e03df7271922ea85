/*
 * Hands out zero-filled blocks and accounts for them in paragraphs. A map ordered by control block
 * position is the only record of what is taken. Free gaps are not stored but worked out by walking
 * it, so a release merely erases an entry and neighbouring gaps join by themselves.
 */
#include "platform/dos_memory.h"

#include <algorithm>

namespace wn::platform {

MemoryArena::MemoryArena(uint32_t free_bytes) : total_paragraphs_(free_bytes / 16) {}
MemoryArena::MemoryArena(MemoryArena&&) noexcept = default;
MemoryArena& MemoryArena::operator=(MemoryArena&&) noexcept = default;
MemoryArena::~MemoryArena() = default;

uint8_t* MemoryArena::allocate(uint32_t bytes) {
  const uint32_t paragraphs = (bytes + 15) / 16;
  // First fit: the lowest gap with room for the control block and the block.
  uint32_t start = 0;
  auto place = blocks_.begin();
  for (;; ++place) {
    uint32_t gap_end = place == blocks_.end() ? total_paragraphs_ : place->first;
    if (gap_end >= start && gap_end - start >= paragraphs + 1) break;
    if (place == blocks_.end()) return nullptr;
    // The next gap starts past the control block and its data: a 17-byte block at 0 takes 2
    // paragraphs, so this gives 3.
    start = place->first + 1 + place->second.paragraphs;
  }
  auto data = std::make_unique<uint8_t[]>(bytes);  // zero-filled
  uint8_t* p = data.get();
  blocks_.emplace_hint(place, start, Block{paragraphs, std::move(data)});
  return p;
}

bool MemoryArena::release(const uint8_t* p) {
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [p](const auto& b) { return b.second.bytes.get() == p; });
  if (it == blocks_.end()) return false;
  blocks_.erase(it);
  return true;
}

uint32_t MemoryArena::largest_free_paragraphs() const {
  uint32_t largest = 0;
  uint32_t start = 0;
  auto consider = [&](uint32_t gap_end) {
    // An empty gap must be skipped, as taking the control block's paragraph from 0 would wrap to a
    // huge figure.
    if (gap_end > start) largest = std::max(largest, gap_end - start - 1);
  };
  for (const auto& [segment, block] : blocks_) {
    consider(segment);
    start = segment + 1 + block.paragraphs;
  }
  consider(total_paragraphs_);
  return largest;
}

}  // namespace wn::platform
