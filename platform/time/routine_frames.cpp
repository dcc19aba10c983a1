// Memory of routine frames: pools by size in steps of 64 bytes, up to 4 KiB
// (larger frames go to the heap). Blocks are carved from chunks of 256 KiB
// in address order and taken back last-in first-out; a pool's memory is kept
// for reuse until the process ends.

#include <array>
#include <new>

#include "platform/time/routine.h"

namespace engine {

namespace {

// Sanitizer builds keep every frame a heap block of its own, so that a use
// after a routine has gone is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

class FramePools {
 public:
  static constexpr std::size_t kStep = 64;
  static constexpr std::size_t kLargest = 4096;
  static constexpr std::size_t kChunk = 256 * 1024;

  static bool pooled(std::size_t size) { return kPooled && size <= kLargest; }

  void* take(std::size_t size) {
    const std::size_t cls = (size + kStep - 1) / kStep;
    Pool& p = pools_[cls - 1];
    if (p.free) {
      FreeBlock* b = p.free;
      p.free = b->next;
      return b;
    }
    const std::size_t block = cls * kStep;
    // Compared as a size: an empty pool has no chunk to offset from.
    if (static_cast<std::size_t>(p.end - p.next) < block) {
      auto* chunk = static_cast<char*>(::operator new (kChunk, std::align_val_t{kStep}));
      p.next = chunk;
      p.end = chunk + kChunk;
    }
    void* out = p.next;
    p.next += block;
    return out;
  }

  void give_back(void* block, std::size_t size) {
    Pool& p = pools_[(size + kStep - 1) / kStep - 1];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = p.free;
    p.free = b;
  }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Pool {
    FreeBlock* free = nullptr;
    char* next = nullptr;
    char* end = nullptr;
  };
  std::array<Pool, kLargest / kStep> pools_{};
};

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
