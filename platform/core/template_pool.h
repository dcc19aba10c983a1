#pragma once
// Recycled copies of templates.
//
// A level makes and removes copies of the same few templates all the time
// (every shot is one). When a copy made by Engine::instantiate(Prefab) is
// removed, its whole tree goes back to a pool kept per template instead of
// being freed; the next copy of that template takes it from there. A copy
// from the pool is indistinguishable from a fresh one:
//  - when parked, every object and component gets a fresh handle (so every
//    Ref, delayed call, routine, removal and contact pair of the old life
//    reads as gone) and every component is remade in place as its class
//    makes it (so no run-time state, velocity or trigger state survives);
//  - when taken, the template's definition is applied again: names, tags,
//    layers, active flags, transforms, component fields and enabled flags,
//    and references inside the copy;
//  - then it joins the world as a new object: on_created, on_enabled and
//    on_start run again.
// A copy whose tree no longer has its template's shape (children or
// components added or removed at run time) is freed as any other object.
//
// Main thread only, like the rest of the engine.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/data/field_codec.h"

namespace engine {

class Engine;
class GameObject;

class TemplatePool {
 public:
  explicit TemplatePool(Engine& engine);
  ~TemplatePool();
  TemplatePool(const TemplatePool&) = delete;
  TemplatePool& operator=(const TemplatePool&) = delete;

  // Removed copies kept per template at most; past it they are freed.
  static constexpr std::size_t kMaxPerTemplate = 4096;

  // Off: removed copies are freed and every copy is made afresh.
  bool enabled() const { return enabled_; }
  void set_enabled(bool on);

  // Whether a removed copy (out of the world, its components told) can go
  // back to its template's pool.
  bool fits(const GameObject& root) const;
  // Takes a removed copy whose tree fits; its root owns the rest of the tree
  // (GameObject::pooled_parts_).
  void park(std::unique_ptr<GameObject> root);
  // Makes room for as many parked copies of `definition` as a pool keeps, so
  // that parking never allocates in a frame: done when the template is read.
  void reserve(const Json& definition);
  // A recycled copy of `definition` with the template's values applied, or
  // null when the pool is empty (or the values could not be applied).
  std::unique_ptr<GameObject> take(const Json& definition);

  // Copies waiting in the pool of one template / of all.
  std::size_t pooled(const Json& definition) const;
  std::size_t pooled() const;
  // Copies taken from a pool since the engine started.
  std::size_t reused() const { return reused_; }
  void clear();

 private:
  struct Reference;
  class Context;
  void reset_object(GameObject& o);
  bool apply(GameObject& root, const Json& definition);
  void apply_object(GameObject& o, const Json& def, Context& ctx);

  Engine& engine_;
  bool enabled_ = true;
  std::unordered_map<const Json*, std::vector<std::unique_ptr<GameObject>>> pools_;
  std::vector<GameObject*> walk_;  // scratch: a tree in pre-order
  std::size_t reused_ = 0;
};

}  // namespace engine
