// Small blocks for the engine's many small things: scene objects, their widgets, child lists,
// behaviours and routine frames.
//
// A heart is nine small blocks; thousands of hearts may go in one frame. Handed back to the C
// library's allocator one by one, such a crowd costs far more than it should (each free looks
// at its neighbours, and now and then every recent free is gathered up again). Here blocks of
// one size are cut from pages of their own; a block given back goes onto its page's list of
// free ones, one pointer written, and the next request of that size takes it again.
//
//   - Sizes are rounded up to a multiple of 16 (every block is aligned to 16); a block is only
//     ever handed out again for a request of the same rounded size. Requests above kLargest
//     go to the plain operator new.
//   - Memory taken for blocks is kept for the life of the program and reused, never given
//     back to the system: a page whose blocks have all come back serves the next request of
//     any size, from its start.
//   - Each thread has pages of its own, so no locking is needed; a block must be given back on
//     the thread that took it (as everything of one engine is).
//   - Under AddressSanitizer every block is a plain operator new and delete, so that the
//     sanitizer still sees each use after free and each leak.
#pragma once

#include <cstddef>
#include <new>

namespace hw::pool {

inline constexpr size_t kGrain = 16;
inline constexpr size_t kLargest = 512;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kReuses = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kReuses = false;
#else
inline constexpr bool kReuses = true;
#endif
#else
inline constexpr bool kReuses = true;
#endif

// A block of at least `size` bytes, aligned to kGrain. Throws std::bad_alloc.
void* take(size_t size);
// Gives back a block from take(size), with the same `size`.
void give(void* block, size_t size) noexcept;

// For standard containers and std::allocate_shared.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(take(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

// A base that makes `new` and `delete` of a class (and of every class derived from it) use the
// pool. The class's destructor must be virtual if it is deleted through a base pointer, so that
// the size handed back is the whole object's.
struct Pooled {
  static void* operator new(size_t size) { return take(size); }
  static void operator delete(void* block, size_t size) noexcept { give(block, size); }
};

}  // namespace hw::pool
