/*
 * Checks that dos_getmem hands out zeroed blocks from a bounded arena, that dos_freemem returns
 * the space and clears the caller's pointer, and that a request too large to fit ends the program
 * through ProcessExit.
 */
#include "util/memory_blocks.h"

#include <gtest/gtest.h>

#include "common/process_exit.h"
#include "tests/support/layer_contexts.h"

namespace wn {
namespace {

TEST(MemoryBlocks, ZeroFilledWholeParagraphs) {
  test::TestUtilContext d;
  const uint32_t free0 = dos_largest_block(d.memory);
  EXPECT_EQ(free0 % 16, 0u);
  uint8_t* p = nullptr;
  dos_getmem(d, p, 8704);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 8704; ++i) ASSERT_EQ(p[i], 0) << i;
  // 544 paragraphs and one for the block's control block.
  EXPECT_EQ(dos_largest_block(d.memory), free0 - 8704 - 16);
  dos_freemem(d.memory, p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(dos_largest_block(d.memory), free0);
  dos_freemem(d.memory, p);  // null: nothing
}

TEST(MemoryBlocks, ExhaustionShowsTheSizesAndEnds99) {
  test::TestUtilContext d;
  // The arena has 102400 bytes. The first block takes 65520 plus a 16-byte control block, which
  // leaves at most 36864, so a second request of the same size cannot fit.
  d.memory = platform::MemoryArena(100 * 1024);
  uint8_t* a = nullptr;
  dos_getmem(d, a, 65520);
  // Measured before the failing call, because the message must quote the space left at that
  // moment.
  const uint32_t largest = dos_largest_block(d.memory);
  uint8_t* b = nullptr;
  try {
    dos_getmem(d, b, 65520);
    FAIL() << "no stop";
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.code, 99);
  }
  // For the sysop's screen only, each on a line of its own.
  EXPECT_NE(d.local.find("\r\ndos_getmem: Can't allocate 65520 bytes.\r\n"), std::string::npos)
      << d.local;
  EXPECT_NE(d.local.find("\nLargest available block is " + std::to_string(largest) + " bytes."),
            std::string::npos)
      << d.local;
  EXPECT_EQ(d.to_caller, "");
}

}  // namespace
}  // namespace wn
