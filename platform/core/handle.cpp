/*
 * Hands out and takes back the slots behind handles; the free list is last-in first-out, so the
 * slot vacated last is reused first.
 */
#include "platform/core/handle.h"

#include <cassert>

namespace engine {

Handle HandleTable::add(Object* object) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].object = object;
  return {index, slots_[index].generation};
}

void HandleTable::remove(Handle handle) {
  assert(get(handle) != nullptr && "removing a slot twice");
  Slot& slot = slots_[handle.index];
  slot.object = nullptr;
  ++slot.generation;
  // Wrap-around skips generation 0, which a default Handle carries.
  if (slot.generation == 0) slot.generation = 1;
  free_.push_back(handle.index);
}

}  // namespace engine
