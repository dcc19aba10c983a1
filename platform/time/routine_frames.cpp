// Memory of routine frames: the frames of routines resumed together lie
// together, which is most of what a resume costs at large counts.

#include "platform/core/size_pools.h"
#include "platform/time/routine.h"

namespace engine {

// Pools by size in steps of 64 bytes, up to 4 KiB, in chunks of 256 KiB;
// larger frames go to the heap.
using FramePools = SizePools<64, 4096, 256 * 1024>;

void* allocate_routine_frame(std::size_t size) {
  return FramePools::allocate(size);
}

void free_routine_frame(void* frame, std::size_t size) noexcept {
  FramePools::deallocate(frame, size);
}

}  // namespace engine
