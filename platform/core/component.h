#pragma once
// Components: the behaviours and engine parts attached to scene objects.
//
// Callbacks, and when the engine makes them:
// - on_created: once, the first time the object is active in the hierarchy.
//   All objects of a loaded scene get it before any of them is enabled.
// - on_enabled / on_disabled: each time the component starts or stops being
//   live (enabled, and its object active in the hierarchy and in the world).
// - on_start: once, before the component's first per-frame callback.
// - on_update: every frame; on_fixed_update: every fixed step;
//   on_late_update: after all per-frame updates, delayed calls and routines.
// - on_root_motion: once per frame after the object's animator has evaluated.
// - on_trigger_enter / on_collision_enter / on_particle_hit: after the fixed
//   step in which the contact began.
// - on_removed: last, when the object (or the component) is removed.
//
// The order inside one frame is documented on Engine::step. Components of one
// object run in the order they were added; objects in scene-file order.
//
// Deactivating the object (or disabling the component) stops its routines;
// delayed calls by name keep running until the object is removed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/coroutine.h"
#include "platform/core/handle.h"
#include "platform/core/registry_types.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
class Collider;
struct Collision;
struct ParticleHit;
class Routine;
struct ComponentClass;
class Component;

// Which callbacks a class overrides, worked out at compile time so that the
// engine only walks components that have something to do.
enum CallbackBits : std::uint32_t {
  kCallUpdate = 1u << 0,
  kCallFixedUpdate = 1u << 1,
  kCallLateUpdate = 1u << 2,
  // Takes the animator's root motion itself (overrides on_root_motion), so
  // the animator leaves the transform alone.
  kCallRootMotion = 1u << 3,
};

// Calls one per-frame callback on entries [begin, end) of an engine list,
// all of one class, skipping gaps (null: a component that stopped being
// live) and components not started yet. Made per class by CallbackRunner, so the call is direct and
// the callback's body is inlined into the loop; the list is read by index, since a callback may add
// to it.
using CallbackRun = void (*)(std::vector<Component*>& list, std::size_t begin, std::size_t end);

class Component : public Object {
 public:
  ~Component() override;

  // Components are kept in pools by size, so that the components of a class
  // made one after another lie next to each other and a walk over them runs
  // through memory in order.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  GameObject& game_object() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const { return *engine_; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled, and its object active in the hierarchy of the running scene.
  bool is_live() const { return live_; }

  // The registered class of this component, or null for a class that was
  // never registered (tests may use such classes).
  const ComponentClass* component_class() const { return class_; }
  // The CallbackBits of the callbacks this component's class overrides.
  std::uint32_t callbacks() const { return callbacks_; }
  std::string_view type_name() const;

  // Named delayed calls: runs the registered operation `name` of this
  // component after `delay` seconds of scaled game time. Several calls of the
  // same name may be pending. They run even while the component is disabled
  // and are dropped when it is removed. Returns false for an unknown name.
  bool invoke(std::string_view name, float delay);
  bool invoke(std::string_view name, float delay, Arg arg);
  void cancel_invoke(std::string_view name);
  void cancel_all_invokes();
  bool is_invoking(std::string_view name) const;

  // Routines: starts `routine` now; it runs until its first wait.
  void start_routine(Routine routine);
  // Stops every waiting routine of this component (delayed calls stay).
  void stop_all_routines();

  // Callbacks; see the list above.
  virtual void on_created() {}
  virtual void on_enabled() {}
  virtual void on_disabled() {}
  virtual void on_start() {}
  virtual void on_update() {}
  virtual void on_fixed_update() {}
  virtual void on_late_update() {}
  virtual void on_root_motion() {}
  virtual void on_trigger_enter(Collider& /*other*/) {}
  virtual void on_collision_enter(const Collision& /*collision*/) {}
  virtual void on_particle_hit(const ParticleHit& /*hit*/) {}
  virtual void on_removed() {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scheduler;
  friend class TemplatePool;
  template <class>
  friend struct CallbackRunner;
  friend struct VirtualCallbackRunner;

  // Laid out so that a component with a few fields of its own fills one
  // cache line (the per-frame walk and delayed calls read many of them):
  // what can be found from the class is not kept here, and the flags are
  // bits.
  GameObject* owner_ = nullptr;
  // The owner's engine, set with the owner: reaching it through the object
  // costs a read of the object's memory at every delayed call.
  Engine* engine_ = nullptr;
  const ComponentClass* class_ = nullptr;
  std::int32_t list_index_[3] = {-1, -1, -1};
  std::uint32_t first_routine_ = 0;  // scheduler slot of the newest routine, 0 for none
  std::uint8_t callbacks_ = 0;       // CallbackBits
  bool enabled_ : 1 = true;
  bool created_ : 1 = false;
  bool started_ : 1 = false;
  bool live_ : 1 = false;
  bool removed_ : 1 = false;
  // The lists call this component through its virtual callbacks, not its
  // class's runners: its class is not registered, or is not its own type.
  bool virtual_runs_ : 1 = false;
  // The runners of the per-frame, fixed-step and after-update lists.
  const CallbackRun* runs() const;
};

template <class T>
constexpr std::uint32_t callback_bits_of() {
  std::uint32_t bits = 0;
  if constexpr (!std::is_same_v<decltype(&T::on_update), void (Component::*)()>)
    bits |= kCallUpdate;
  if constexpr (!std::is_same_v<decltype(&T::on_fixed_update), void (Component::*)()>)
    bits |= kCallFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::on_late_update), void (Component::*)()>)
    bits |= kCallLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::on_root_motion), void (Component::*)()>)
    bits |= kCallRootMotion;
  return bits;
}

// The runners of class T, whose objects are exactly of type T.
template <class T>
struct CallbackRunner {
  template <int List>
  static void run(std::vector<Component*>& list, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      // An entry is live while it is on the list (going dead clears it).
      Component* c = list[i];
      if (!c || !c->started_) continue;
      T* t = static_cast<T*>(c);
      if constexpr (List == 0) {
        t->T::on_update();
      } else if constexpr (List == 1) {
        t->T::on_fixed_update();
      } else {
        t->T::on_late_update();
      }
    }
  }
  static constexpr CallbackRun runs[3] = {&run<0>, &run<1>, &run<2>};
};

// The runners for a component whose class is known only at run time.
struct VirtualCallbackRunner {
  template <int List>
  static void run(std::vector<Component*>& list, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      Component* c = list[i];
      if (!c || !c->started_) continue;
      if constexpr (List == 0) {
        c->on_update();
      } else if constexpr (List == 1) {
        c->on_fixed_update();
      } else {
        c->on_late_update();
      }
    }
  }
  static constexpr CallbackRun runs[3] = {&run<0>, &run<1>, &run<2>};
};

}  // namespace engine
