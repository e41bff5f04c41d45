#pragma once

// Big pixel buffers mapped in ahead. A picture the size of a 3840 x 2160 output is 33 MB that the kernel
// maps in page by page on first touch: SDL clearing a new texture that big takes 12-15 ms of a frame on
// a virtual machine, most of it page faults. Blocks of a given size are mapped in (written, so that they
// are resident) by a worker thread ahead of time; SDL's allocations of about that size on the thread that
// asked for them are then served from these blocks, which go back to the pool when freed and stay mapped
// in. Every other allocation goes to SDL's own allocator as before.

#include <cstddef>

namespace platform::mapped_blocks {

// Has a worker map in `count` blocks of at least `bytes` bytes, in addition to those already kept, for
// SDL's allocations made later on the calling thread (the first call sets that thread). Allocations
// between `bytes` / 4 and `bytes` (plus SDL's own few bytes of alignment) are served from them.
void reserve(std::size_t bytes, int count);

// Blocks kept now, and how many of them are lent out (for tests and benchmarks).
int kept();
int lent();

} // namespace platform::mapped_blocks
