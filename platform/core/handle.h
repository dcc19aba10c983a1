#pragma once
// Handles that cannot dangle.
//
// Every engine object (scene object or component) takes a slot in one
// process-wide table when it is made. A `Handle` names the slot and the slot's
// generation at that time; removing the object bumps the generation, so every
// handle to it reads as empty from then on, and a reused slot is never
// mistaken for the old object. Behaviours keep `Ref<T>` between frames; raw
// pointers live only inside one call.
//
// The table is single-threaded like the rest of the game: all game logic runs
// on the main thread.

#include <cstdint>
#include <vector>

namespace engine {

class Object;

struct Handle {
  std::uint32_t index = 0;  // 0 is never a live slot
  std::uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
  explicit operator bool() const { return index != 0; }
};

class HandleTable {
 public:
  static HandleTable& instance() {
    static HandleTable table;
    return table;
  }

  Handle add(Object* object);
  void remove(Handle handle);
  Object* get(Handle handle) const {
    if (handle.index == 0 || handle.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
  }
  // The object in a slot, whatever its generation: for a memory hint only.
  const Object* peek(std::uint32_t index) const {
    return index < slots_.size() ? slots_[index].object : nullptr;
  }
  std::size_t live_count() const { return slots_.size() - 1 - free_.size(); }

 private:
  HandleTable() : slots_(1) {}
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

// Base of everything a handle can name.
class Object {
 public:
  Object() : handle_(HandleTable::instance().add(this)) {}
  virtual ~Object() { HandleTable::instance().remove(handle_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Handle handle() const { return handle_; }

 protected:
  // Gives the object a fresh handle, so every handle to its old life reads
  // as empty (a recycled copy of a template starts a new life).
  void renew_handle() {
    HandleTable::instance().remove(handle_);
    handle_ = HandleTable::instance().add(this);
  }

 private:
  Handle handle_;
};

// A reference that reads as empty once its target is removed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? target->handle() : Handle{}) {}
  Ref(T& target) : handle_(target.handle()) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : handle_(other.handle()) {}

  T* get() const { return static_cast<T*>(HandleTable::instance().get(handle_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return handle_ == other.handle_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  Handle handle() const { return handle_; }
  void reset() { handle_ = {}; }

  static Ref from_handle(Handle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }

 private:
  Handle handle_;
};

}  // namespace engine
