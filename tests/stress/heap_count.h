// Live C++ heap blocks and bytes of this program, counted by its own operator new/delete.
#pragma once

#include <cstdint>

namespace stress {

struct HeapCount {
  int64_t blocks = 0;
  int64_t bytes = 0;
};

HeapCount heapNow();

}  // namespace stress
