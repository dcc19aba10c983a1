// The block pools behind components and routine frames. Sanitizer builds do
// not pool (so that a use after removal is caught), so the pool itself is
// driven directly here.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/core/size_pools.h"

namespace engine {
namespace {

TEST(SizePoolsTest, HandsOutInAddressOrderAndTakesBackLastFirst) {
  SizePools<16, 64, 256> pools;
  auto at = [](void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  void* a = pools.take(20);  // rounded up to 32
  void* b = pools.take(32);
  void* c = pools.take(10);  // another size: another pool
  EXPECT_EQ(at(b), at(a) + 32);
  EXPECT_EQ(at(a) % 16, 0u);
  EXPECT_NE(at(c), at(a) + 64);
  pools.give_back(a, 20);
  pools.give_back(b, 32);
  EXPECT_EQ(pools.take(25), b);  // the last one given back comes first
  EXPECT_EQ(pools.take(32), a);
  // A chunk holds 256 bytes: eight more blocks of 32 run into a second
  // chunk, and nothing handed out is what is still out. The pool gives its
  // chunks back when it goes (the leak check would catch it otherwise).
  void* blocks[8];
  for (void*& p : blocks) p = pools.take(32);
  for (int i = 1; i < 8; ++i) EXPECT_NE(blocks[i], blocks[i - 1]);
  EXPECT_NE(blocks[0], a);
  EXPECT_NE(blocks[0], b);
}

// Blocks of a cache line's size each fill one line, and filling every block
// of a chunk leaves the chunk's link to the one before intact (the pool
// walks those links when it goes).
TEST(SizePoolsTest, LineSizedBlocksLieOnLinesAndLeaveTheChunkLinks) {
  SizePools<16, 64, 256> pools;
  auto at = [](void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  void* blocks[7];
  for (void*& p : blocks) {
    p = pools.take(64);
    EXPECT_EQ(at(p) % 64, 0u);
    std::memset(p, 0xab, 64);
  }
  // 256 bytes less the link hold three blocks of 64.
  EXPECT_EQ(at(blocks[1]), at(blocks[0]) + 64);
  EXPECT_EQ(at(blocks[2]), at(blocks[1]) + 64);
  EXPECT_NE(at(blocks[3]), at(blocks[2]) + 64);
}

}  // namespace
}  // namespace engine
