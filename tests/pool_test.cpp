// The engine's pool of small blocks: a block comes back only for its own size, aligned, and a
// crowd made after one has gone lies in memory as the first one did.
#include "engine/pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

namespace pool = hw::pool;

struct Taken {
  void* block;
  size_t size;
};

TEST(PoolTest, ABlockComesBackOnlyForItsOwnSizeAndEveryBlockIsAligned) {
  if (!pool::kReuses) GTEST_SKIP() << "the sanitizer build uses plain new and delete";
  // Sizes that round to the same block (17 and 32) and sizes either side of it.
  const size_t sizes[] = {1, 16, 17, 32, 33, 48, 240, 496, 512};
  auto rounded = [](size_t size) { return (size + pool::kGrain - 1) / pool::kGrain; };
  std::map<void*, size_t> held, given;
  auto takeEach = [&](int rounds) {
    for (int round = 0; round < rounds; ++round)
      for (size_t size : sizes) {
        void* b = pool::take(size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % pool::kGrain, 0u) << size;
        ASSERT_FALSE(held.count(b)) << "a block in use was handed out again";
        if (auto was = given.find(b); was != given.end()) {
          EXPECT_EQ(rounded(was->second), rounded(size)) << "a block of another size";
          given.erase(was);
        }
        std::memset(b, 0xab, size);  // the whole size is usable
        held[b] = size;
      }
  };
  takeEach(50);
  // Every other one back; the next blocks are those, or new ones, never another size's.
  bool odd = false;
  for (auto it = held.begin(); it != held.end();)
    if ((odd = !odd)) {
      pool::give(it->first, it->second);
      given.insert(*it);
      it = held.erase(it);
    } else {
      ++it;
    }
  const size_t back = given.size();
  takeEach(60);
  EXPECT_LT(given.size(), back) << "no block given back was taken again";
  for (auto& [b, size] : held) pool::give(b, size);
}

TEST(PoolTest, ACrowdMadeAfterOneHasGoneTakesTheSamePlacesInTheSameOrder) {
  if (!pool::kReuses) GTEST_SKIP() << "the sanitizer build uses plain new and delete";
  // Enough blocks of two sizes, taken in turn, to fill many pages.
  constexpr int kCount = 20000;
  auto crowd = [] {
    std::vector<void*> blocks;
    for (int i = 0; i < kCount; ++i) blocks.push_back(pool::take(i % 2 ? 240 : 64));
    return blocks;
  };
  auto let_go = [](const std::vector<void*>& blocks, bool backwards) {
    for (size_t k = 0; k < blocks.size(); ++k) {
      size_t i = backwards ? blocks.size() - 1 - k : k;
      pool::give(blocks[i], i % 2 ? 240 : 64);
    }
  };
  std::vector<void*> first = crowd();
  let_go(first, false);
  std::vector<void*> second = crowd();
  // Pages that came back empty are cut afresh without handing a block out twice.
  EXPECT_EQ(std::set<void*>(second.begin(), second.end()).size(), second.size());
  let_go(second, true);
  std::vector<void*> third = crowd();
  let_go(third, false);
  // Pages freed in any order are handed out again, but within one size the blocks follow each
  // other in memory as they are taken, page by page.
  size_t inOrder = 0;
  for (size_t i = 2; i < third.size(); ++i)
    inOrder += static_cast<std::byte*>(third[i]) - static_cast<std::byte*>(third[i - 2]) ==
               (i % 2 ? 240 : 64);
  EXPECT_GT(inOrder, third.size() * 95 / 100);
}

// A scene object with its shared count is three cache lines: it must not straddle a fourth.
TEST(PoolTest, ABlockOfWholeCacheLinesStartsOnOne) {
  if (!pool::kReuses) GTEST_SKIP() << "the sanitizer build uses plain new and delete";
  for (size_t size : {64, 128, 192, 256}) {
    std::vector<void*> blocks;
    // Enough to fill more than one page.
    for (size_t i = 0; i < 2 * 64 * 1024 / size; ++i) {
      blocks.push_back(pool::take(size));
      ASSERT_EQ(reinterpret_cast<uintptr_t>(blocks.back()) % 64, 0u) << size << " #" << i;
    }
    for (void* b : blocks) pool::give(b, size);
  }
}

}  // namespace
