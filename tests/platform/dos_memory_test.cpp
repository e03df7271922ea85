/*
 * Checks how MemoryArena hands out, takes back and counts memory in 16-byte paragraphs. A block
 * costs its size rounded up to whole paragraphs plus one for its control block, and the largest
 * free count already leaves that one out. The order of allocations and releases matters, since the
 * expected figures depend on where earlier blocks lie.
 */
#include "platform/dos_memory.h"

#include <gtest/gtest.h>

namespace wn::platform {
namespace {

TEST(MemoryArena, CountsParagraphsAndControlBlocks) {
  MemoryArena arena(1600);  // 100 paragraphs
  EXPECT_EQ(arena.largest_free_paragraphs(), 99u);
  uint8_t* a = arena.allocate(160);  // 10 paragraphs + 1
  uint8_t* b = arena.allocate(1);    // 1 + 1
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(arena.largest_free_paragraphs(), 100u - 11 - 2 - 1);
  EXPECT_EQ(arena.allocate(87 * 16), nullptr);
  EXPECT_NE(arena.allocate(86 * 16), nullptr);
  EXPECT_EQ(arena.largest_free_paragraphs(), 0u);
}

TEST(MemoryArena, FreedHoleIsReusedFirstFit) {
  MemoryArena arena(1600);
  uint8_t* a = arena.allocate(10 * 16);
  uint8_t* b = arena.allocate(10 * 16);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(arena.release(a));
  EXPECT_FALSE(arena.release(a));  // not a block any more
  // The hole (11 paragraphs) and the rest (100 - 22 = 78) are apart.
  EXPECT_EQ(arena.largest_free_paragraphs(), 77u);
  uint8_t* c = arena.allocate(10 * 16);  // fits the hole exactly
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(arena.largest_free_paragraphs(), 77u);
  for (int i = 0; i < 160; ++i) ASSERT_EQ(c[i], 0);
  // b borders the free tail and c lies before b, so the two releases must merge neighbours to
  // restore one run.
  ASSERT_TRUE(arena.release(b));
  ASSERT_TRUE(arena.release(c));
  EXPECT_EQ(arena.largest_free_paragraphs(), 99u);  // whole again
}

TEST(MemoryArena, DefaultLeavesRoomForTheDoorsLargeBuffers) {
  MemoryArena arena;
  const uint32_t bytes = arena.largest_free_paragraphs() * 16;
  EXPECT_LT(bytes, 640u * 1024);
  EXPECT_GE(bytes, 65520u * 4);
}

}  // namespace
}  // namespace wn::platform
