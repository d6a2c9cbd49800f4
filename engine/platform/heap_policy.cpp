#include "engine/platform/heap_policy.h"

#include <climits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

bool KeepLargeBlocksOffHeap(size_t bytes) {
#if defined(__GLIBC__)
  if (bytes == 0 || bytes > static_cast<size_t>(INT_MAX)) return false;
  // Setting it also turns off the sliding of the threshold (and of the trim threshold with it).
  return mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes)) == 1;
#else
  (void)bytes;
  return false;
#endif
}

}  // namespace engine
