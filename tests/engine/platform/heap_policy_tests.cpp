// The window's allocator policy: large blocks are mapped on their own and go back to the system
// when freed, even after a larger block was freed (which, left alone, makes glibc serve blocks up
// to that size from the heap from then on, where their holes stay resident).
#include <gtest/gtest.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/platform/heap_policy.h"

namespace {

#if defined(__GLIBC__)
/// Allocates and touches a block of `bytes`; whether the allocator mapped it on its own. The heap's
/// free top is given back first: a block the top still holds is served from it whatever the policy.
bool MappedOnItsOwn(size_t bytes) {
  malloc_trim(0);
  const size_t before = mallinfo2().hblks;
  char* volatile block = static_cast<char*>(std::malloc(bytes));
  if (!block) return false;
  block[0] = 1;
  block[bytes - 1] = 1;
  const bool mapped = mallinfo2().hblks > before;
  std::free(block);
  return mapped;
}
#endif

TEST(HeapPolicy, LargeBlocksStayOffTheHeapAfterALargerOneWasFreed) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "the policy is glibc's";
#else
  // A sanitizer's allocator stands in for glibc's and takes no policy.
  if (!engine::KeepLargeBlocksOffHeap()) GTEST_SKIP() << "the allocator takes no policy";
  ASSERT_TRUE(MappedOnItsOwn(size_t{4} << 20));  // freed: the sliding threshold would be 4 MB now
  struct Case {
    size_t bytes;
    bool mapped;
  };
  const Case cases[] = {
      {size_t{16} << 10, false},  // small blocks stay on the heap
      {size_t{64} << 10, false},  // the driver's binning blocks
      {engine::kLargeBlockBytes, true},
      {size_t{200} << 10, true},  // a streamed draw's vertex storage
      {size_t{1} << 20, true},
      {size_t{4} << 20, true},
  };
  for (const Case& c : cases) EXPECT_EQ(MappedOnItsOwn(c.bytes), c.mapped) << c.bytes << " bytes";
#endif
}

TEST(HeapPolicy, AThresholdTheAllocatorRefusesLeavesThePolicyAsItWas) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "the policy is glibc's";
#else
  if (!engine::KeepLargeBlocksOffHeap()) GTEST_SKIP() << "the allocator takes no policy";
  for (size_t bytes : {size_t{0}, size_t{1} << 40})
    EXPECT_FALSE(engine::KeepLargeBlocksOffHeap(bytes)) << bytes << " bytes";
  EXPECT_TRUE(MappedOnItsOwn(size_t{200} << 10));
#endif
}

}  // namespace
