#include "engine/pool.h"

#include <array>
#include <cstdint>

namespace hw::pool {

namespace {

constexpr size_t kClasses = kLargest / kGrain;

// Blocks of one size are cut from pages of kPage bytes, aligned to their size so that a block
// finds its page by its address. A page whose blocks have all come back is empty again and
// is cut afresh from its start, for whatever size asks next: after a crowd has gone, the next
// one lies in memory in the order it is made, as the first one did.
constexpr size_t kPage = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct Page {
  Page* next = nullptr;  // in its size's list of pages with room, or in the empty list
  Page* prev = nullptr;
  FreeBlock* free = nullptr;  // blocks given back, the last one first
  std::byte* cut = nullptr;   // the never-used rest of the page
  size_t bytes = 0;           // the size of its blocks
  uint32_t live = 0;          // blocks handed out and not yet given back
  bool listed = false;        // in its size's list of pages with room
};

// Blocks start a cache line into the page, so that a block of a multiple of 64 bytes takes
// whole lines and never shares one with its neighbours.
constexpr size_t kLine = 64;
constexpr size_t kHeader = (sizeof(Page) + kLine - 1) / kLine * kLine;

struct Pages {
  std::array<Page*, kClasses> current{};  // where each size takes from
  std::array<Page*, kClasses> roomy{};    // each size's other pages that have blocks free
  Page* empty = nullptr;
};

// Pages are never given back to the system; a thread's empty ones wait for its next crowd.
thread_local Pages pages;

size_t classOf(size_t size) {
  return size == 0 ? 0 : (size - 1) / kGrain;
}

std::byte* startOf(Page* p) {
  return reinterpret_cast<std::byte*>(p) + kHeader;
}

bool full(Page* p) {
  return !p->free && p->cut + p->bytes > reinterpret_cast<std::byte*>(p) + kPage;
}

void unlist(Page* p, size_t c) {
  if (p->prev)
    p->prev->next = p->next;
  else
    pages.roomy[c] = p->next;
  if (p->next) p->next->prev = p->prev;
  p->next = p->prev = nullptr;
  p->listed = false;
}

void list(Page* p, size_t c) {
  p->prev = nullptr;
  p->next = pages.roomy[c];
  if (p->next) p->next->prev = p;
  pages.roomy[c] = p;
  p->listed = true;
}

// A page to take blocks of class `c` from: one of its own with room, else an empty one.
Page* freshPage(size_t c) {
  if (Page* p = pages.roomy[c]) {
    unlist(p, c);
    return p;
  }
  Page* p = pages.empty;
  if (p)
    pages.empty = p->next;
  else
    p = new (::operator new (kPage, std::align_val_t{kPage})) Page;
  *p = Page{};
  p->cut = startOf(p);
  p->bytes = (c + 1) * kGrain;
  return p;
}

}  // namespace

void* take(size_t size) {
  if (!kReuses || size > kLargest) return ::operator new(size);
  const size_t c = classOf(size);
  Page* p = pages.current[c];
  if (!p || full(p)) p = pages.current[c] = freshPage(c);
  void* block;
  if (p->free) {
    block = p->free;
    p->free = p->free->next;
  } else {
    block = p->cut;
    p->cut += p->bytes;
  }
  ++p->live;
  return block;
}

void give(void* block, size_t size) noexcept {
  if (!block) return;
  if (!kReuses || size > kLargest) return ::operator delete(block);
  const size_t c = classOf(size);
  auto* p = reinterpret_cast<Page*>(reinterpret_cast<uintptr_t>(block) & ~(kPage - 1));
  auto* b = static_cast<FreeBlock*>(block);
  b->next = p->free;
  p->free = b;
  if (--p->live == 0) {
    if (p == pages.current[c]) {
      // Cut afresh, in order, from the start.
      p->free = nullptr;
      p->cut = startOf(p);
      return;
    }
    if (p->listed) unlist(p, c);
    p->next = pages.empty;
    pages.empty = p;
    return;
  }
  if (!p->listed && p != pages.current[c]) list(p, c);
}

}  // namespace hw::pool
