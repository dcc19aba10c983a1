#include "platform/core/component.h"

#include <array>
#include <new>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"

namespace engine {

// ------------------------------------------------------------- the pools

namespace {

// Sanitizer builds keep every component a heap block of its own, so that a
// use after removal is caught.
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

// Pools by size in steps of 16 bytes, up to 1 KiB; larger classes go to the
// heap. Blocks are carved from chunks of 64 KiB, handed out in address order
// and taken back last-in first-out. Memory of a pool is kept for reuse until
// the process ends. Components are made and removed on the main thread only.
class ComponentPools {
 public:
  static constexpr std::size_t kStep = 16;
  static constexpr std::size_t kLargest = 1024;
  static constexpr std::size_t kChunk = 64 * 1024;

  static bool pooled(std::size_t size) { return kPooled && size <= kLargest; }

  void* take(std::size_t size) {
    Pool& p = pools_[(size + kStep - 1) / kStep - 1];
    const std::size_t block = ((size + kStep - 1) / kStep) * kStep;
    if (p.free) {
      FreeBlock* b = p.free;
      p.free = b->next;
      return b;
    }
    // Compared as a size: an empty pool has no chunk to offset from.
    if (static_cast<std::size_t>(p.end - p.next) < block) {
      // The rest of an old chunk is too small to matter.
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

ComponentPools& pools() {
  // Never destroyed: components of static engines may go after it would.
  static ComponentPools* p = new ComponentPools();
  return *p;
}

}  // namespace

void* Component::operator new(std::size_t size) {
  if (!ComponentPools::pooled(size)) return ::operator new(size);
  return pools().take(size);
}

void Component::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!ComponentPools::pooled(size)) {
    // The unsized form: clang leaves sized deallocation off unless asked.
    ::operator delete(p);
    return;
  }
  pools().give_back(p, size);
}

// ------------------------------------------------------------- components

Component::~Component() = default;

Transform& Component::transform() const {
  return owner_->transform();
}
Engine& Component::engine() const {
  if (!engine_) engine_ = &owner_->engine();
  return *engine_;
}

std::string_view Component::type_name() const {
  return class_ ? std::string_view(class_->name) : std::string_view("Component");
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_ && owner_->in_world_) engine().component_enabled_changed(*this);
}

bool Component::invoke(std::string_view name, float delay, Arg arg) {
  const Operation* op = class_ ? class_->find_operation(name) : nullptr;
  if (op && op->arg == arg_type_of(arg)) {  // the usual case: nothing to convert
    engine().scheduler().schedule_call(*this, *op, std::move(arg), delay);
    return true;
  }
  Arg converted;
  if (!op || !convert_arg(*op, arg, converted)) {
    Log::error(std::string(type_name()) + ": no operation \"" + std::string(name) +
               "\" to call later with " + arg_type_name(arg_type_of(arg)));
    return false;
  }
  engine().scheduler().schedule_call(*this, *op, std::move(converted), delay);
  return true;
}

void Component::cancel_invoke(std::string_view name) {
  if (!name.empty()) engine().scheduler().cancel_calls(handle(), name);
}
void Component::cancel_all_invokes() {
  engine().scheduler().cancel_calls(handle(), {});
}
bool Component::is_invoking(std::string_view name) const {
  return engine().scheduler().has_call(handle(), name);
}

void Component::start_routine(Routine routine) {
  // Routines belong to live components: deactivation stops them, so one
  // started on an inactive component would never be resumed.
  if (!live_) {
    Log::warning(std::string(type_name()) + " on \"" + owner_->path() +
                 "\": a routine cannot start while the component is inactive");
    return;
  }
  engine().scheduler().start(*this, std::move(routine));
}

void Component::stop_all_routines() {
  if (routine_count_ > 0) engine().scheduler().stop_routines(*this);
}

}  // namespace engine
