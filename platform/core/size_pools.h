#pragma once
// Pools of memory blocks by size, for things the engine makes and removes
// at a high rate (components, routine frames): sizes are rounded up to steps
// of `Step` bytes, up to `Largest` (larger sizes go to the heap). Blocks are
// carved from chunks of `Chunk` bytes, handed out in address order and taken
// back last-in first-out, so that what is made together lies together. The
// memory of a pool is kept for reuse until the pool goes (the engine's
// pools stay until the process ends). Main thread only.
//
// Sanitizer builds keep every block a heap block of its own (`pooled` is
// false), so that a use after removal is caught.

#include <array>
#include <cstddef>
#include <new>

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPoolBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPoolBlocks = false;
#else
inline constexpr bool kPoolBlocks = true;
#endif
#else
inline constexpr bool kPoolBlocks = true;
#endif

template <std::size_t Step, std::size_t Largest, std::size_t Chunk>
class SizePools {
  static_assert(Step >= sizeof(void*) && Step % alignof(std::max_align_t) == 0);
  static_assert(Largest % Step == 0 && Chunk % Step == 0 && Chunk >= Largest + Step);

 public:
  SizePools() = default;
  SizePools(const SizePools&) = delete;
  SizePools& operator=(const SizePools&) = delete;
  ~SizePools() {
    while (chunks_) {
      char* before = *link_of(chunks_);
      ::operator delete (chunks_, std::align_val_t{kChunkAlign});
      chunks_ = before;
    }
  }

  static bool pooled(std::size_t size) { return kPoolBlocks && size <= Largest; }

  // The process's pools of this shape: a block from them, or from the heap
  // past `Largest` and in sanitizer builds. Never destroyed, since what
  // static engines made may go after they would.
  static void* allocate(std::size_t size) {
    return pooled(size) ? shared().take(size) : ::operator new(size);
  }
  static void deallocate(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!pooled(size)) {
      // The unsized form: clang leaves sized deallocation off unless asked.
      ::operator delete(block);
      return;
    }
    shared().give_back(block, size);
  }

  // A block of at least `size` bytes (1..Largest); never null.
  void* take(std::size_t size) {
    Pool& p = pools_[(size + Step - 1) / Step - 1];
    if (p.free) {
      FreeBlock* b = p.free;
      p.free = b->next;
      return b;
    }
    const std::size_t block = ((size + Step - 1) / Step) * Step;
    // Compared as a size: an empty pool has no chunk to offset from. The
    // rest of an old chunk is too small to matter.
    if (static_cast<std::size_t>(p.end - p.next) < block) {
      auto* chunk = static_cast<char*>(::operator new (Chunk, std::align_val_t{kChunkAlign}));
      // The chunk's last step links it to the chunk before, so that a pool
      // that is destroyed can give its memory back. Blocks start at the
      // chunk's start, on a cache line: blocks of 64 bytes each fill one.
      *link_of(chunk) = chunks_;
      chunks_ = chunk;
      p.next = chunk;
      p.end = chunk + Chunk - Step;
    }
    void* out = p.next;
    p.next += block;
    return out;
  }

  // Takes back a block from take() with the same `size`.
  void give_back(void* block, std::size_t size) {
    Pool& p = pools_[(size + Step - 1) / Step - 1];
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
  static constexpr std::size_t kChunkAlign = Step > 64 ? Step : 64;
  static char** link_of(char* chunk) { return reinterpret_cast<char**>(chunk + Chunk - Step); }
  static SizePools& shared() {
    static SizePools* pools = new SizePools();
    return *pools;
  }

  std::array<Pool, Largest / Step> pools_{};
  char* chunks_ = nullptr;  // the newest chunk, linked to the ones before
};

}  // namespace engine
