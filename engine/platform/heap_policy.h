#pragma once
// How the C library's allocator serves large blocks while the window draws.
//
// The software GL driver allocates and frees blocks of 64 KB to 1 MB many times a frame (vertex
// storage of streamed draws, binned scenes). glibc serves a block from the heap once a freed block
// of that size has raised its threshold, so small long-lived allocations made meanwhile land
// between them and the freed blocks become holes that stay resident: tens of megabytes over a
// session, given back only when the heap is trimmed. With the threshold fixed, large blocks are
// mapped on their own and go back to the system when freed.
#include <cstddef>

namespace engine {

/// Blocks of at least this many bytes are mapped on their own (glibc's starting threshold).
inline constexpr size_t kLargeBlockBytes = size_t{128} << 10;

/// Fixes the allocator's threshold for mapping a block on its own at `bytes`, so that freeing a
/// larger block no longer moves it. True when the allocator took it (glibc); false elsewhere.
bool KeepLargeBlocksOffHeap(size_t bytes = kLargeBlockBytes);

}  // namespace engine
