#pragma once
// DOS memory blocks over an emulated 640 KiB of conventional memory.
//
// The arena keeps DOS's accounting: memory is counted in 16-byte paragraphs,
// every block costs one paragraph more for its memory control block, free
// space is handed out first-fit, and a freed block leaves a hole that only a
// block of its size or smaller can use. So the largest-block figures and the
// out-of-memory path come out as on a PC. The bytes of each block are a
// separate allocation of exactly the size asked, so an overrun is caught.

#include <cstdint>
#include <map>
#include <memory>

namespace wn::platform {

class MemoryArena {
 public:
  static constexpr uint32_t kConventionalBytes = 640 * 1024;
  // What DOS, its drivers and the door's own image occupy below the free
  // memory when the door runs.
  static constexpr uint32_t kResidentBytes = 160 * 1024;

  explicit MemoryArena(uint32_t free_bytes = kConventionalBytes - kResidentBytes);
  MemoryArena(const MemoryArena&) = delete;
  MemoryArena& operator=(const MemoryArena&) = delete;
  MemoryArena(MemoryArena&&) noexcept;
  MemoryArena& operator=(MemoryArena&&) noexcept;
  ~MemoryArena();

  // A zero-filled block of `bytes` bytes (taking (bytes + 15) / 16
  // paragraphs), or nullptr when no free region holds that many paragraphs.
  uint8_t* allocate(uint32_t bytes);
  // Gives a block back; false when p is not a block of this arena
  // (DOS error 9, invalid memory block address).
  bool release(const uint8_t* p);
  // The largest number of paragraphs that one allocation could get now.
  uint32_t largest_free_paragraphs() const;

 private:
  struct Block {
    uint32_t paragraphs;  // usable paragraphs, control block not counted
    std::unique_ptr<uint8_t[]> bytes;
  };
  uint32_t total_paragraphs_;
  std::map<uint32_t, Block> blocks_;  // by the segment of the control block
};

}  // namespace wn::platform
