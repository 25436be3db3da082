// Replaces the global operator new and delete so the soak run can see whether the heap grows.
// Aligned allocations keep the library's own operators and are not counted.
#include "tests/stress/heap_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so allocations made by static constructors before main are counted too.
// The two totals change in separate relaxed steps, so a reading taken while another thread
// allocates may include its block but not yet its bytes.
std::atomic<int64_t> blocks{0};
std::atomic<int64_t> bytes{0};

void* take(std::size_t n) {
  // malloc(0) may return null, which operator new would take for a failure and throw; asking for
  // one byte avoids that.
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p) {
    blocks.fetch_add(1, std::memory_order_relaxed);
    // Counts the block's usable size rather than n, so give() can subtract the same amount from
    // the pointer alone.
    bytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  }
  return p;
}

void give(void* p) noexcept {
  if (!p) return;
  blocks.fetch_sub(1, std::memory_order_relaxed);
  // Must come before the free, after which the block can no longer be asked its size.
  bytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

namespace stress {
HeapCount heapNow() {
  return {blocks.load(std::memory_order_relaxed), bytes.load(std::memory_order_relaxed)};
}
}  // namespace stress

void* operator new(std::size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return take(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return take(n);
}
void operator delete(void* p) noexcept {
  give(p);
}
void operator delete[](void* p) noexcept {
  give(p);
}
void operator delete(void* p, std::size_t) noexcept {
  give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  give(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  give(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  give(p);
}
