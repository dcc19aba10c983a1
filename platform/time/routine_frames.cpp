// Memory of routine frames: the frames of routines resumed together lie
// together, which is most of what a resume costs at large counts.

#include <new>

#include "platform/core/size_pools.h"
#include "platform/time/routine.h"

namespace engine {

namespace {

// Pools by size in steps of 64 bytes, up to 4 KiB, in chunks of 256 KiB
// (size_pools.h); larger frames go to the heap.
using FramePools = SizePools<64, 4096, 256 * 1024>;

FramePools& pools() {
  // Never destroyed: routines of static engines may go after it would.
  static FramePools* p = new FramePools();
  return *p;
}

}  // namespace

void* allocate_routine_frame(std::size_t size) {
  if (!FramePools::pooled(size)) return ::operator new(size);
  return pools().take(size);
}

void free_routine_frame(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  if (!FramePools::pooled(size)) {
    ::operator delete(frame);
    return;
  }
  pools().give_back(frame, size);
}

}  // namespace engine
