#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform, a parent
// with ordered children, and components.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/transform.h"

namespace engine {

class Engine;
class Json;

class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  Engine& engine() const { return engine_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag);
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  // 0 to 31; physics filters collisions and casts by layer masks.
  int layer() const { return layer_; }
  void set_layer(int layer);

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Hierarchy. Children keep the order they were added in.
  //
  // An object whose removal has been asked for (removal_pending) is gone for
  // counts and look-ups from that moment on, though it stays attached until
  // the frame's removals are flushed: child_count and child skip it, and so
  // do find, the engine's find, find_by_path and find_with_tag. So a check
  // that runs after a removal fell due, in the same frame, sees it gone.
  GameObject* parent() const { return parent_; }
  std::size_t child_count() const;
  GameObject* child(std::size_t index) const;
  // Every child still attached, those whose removal is pending too.
  const std::vector<GameObject*>& children() const { return children_; }
  // Reparents this object (null: to the scene root). With keep_world the
  // world position and rotation stay as they were.
  void set_parent(GameObject* parent, bool keep_world = true);
  void detach_from_parent() { set_parent(nullptr); }
  // Child by a relative path of names separated by '/', e.g. "Panel/Button".
  // A name may end in "#n" for the n-th child of that name, counted from 1
  // in child order ("Convoy/TargetCar#2": the second of two copies that share
  // their template's name); plain, it is the first. A child whose own name
  // is the whole "Name#n" is taken before counting.
  GameObject* find(std::string_view path) const;
  // Path from the scene root, e.g. "Canvas/Panel/Button".
  std::string path() const;
  // The path that finds this object again: as path(), with "#n" on each name
  // that an earlier sibling (or root) also has.
  std::string unique_path() const;
  bool is_child_of(const GameObject& ancestor) const;

  // Components.
  template <class T>
  T* add_component();
  template <class T>
  T* get_component() const;
  // On this object or below it, depth first in child order. Inactive objects
  // are searched only with include_inactive.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> get_components() const;
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  // The same appended to `out`.
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const {
    collect_in_children(*this, include_inactive, out);
  }
  template <class T>
  T* get_component_in_parent() const;
  Component* get_component(std::string_view type_name) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Kept through scene loads (only for objects at the scene root).
  bool persistent() const { return persistent_; }
  // True once removal has been asked for; the object goes at the end of the frame.
  bool removal_pending() const { return removal_pending_; }
  // True while the object is part of the running scene (not a template copy
  // being prepared by the loader).
  bool in_world() const { return in_world_; }
  // For a copy of a template, the template's definition (what
  // load_prefab(...).definition() gives); null for every other object.
  const Json* template_definition() const { return template_definition_; }

  // Used by the registry and the loader to attach a component of a class
  // known only at run time. A component of a registered class is called
  // through its class's runners, any other through its virtual callbacks.
  Component* attach_component(std::unique_ptr<Component> component, const ComponentClass* cls,
                              std::uint32_t callbacks);

 private:
  friend class Engine;
  friend class Component;
  friend class TemplatePool;
  void update_hierarchy_activation(bool parent_active);
  template <class T>
  static void collect_in_children(const GameObject& o, bool include_inactive, std::vector<T*>& out);
  // The component as a T, or null. A component of its own registered class
  // (nearly all are) is answered from what was found for the first one of
  // that class: a cast that fails compares type names all the way up.
  template <class T>
  static T* as(Component* c);

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool in_world_ = false;
  bool persistent_ = false;
  bool removal_pending_ = false;
  std::size_t store_index_ = 0;     // place in the engine's object store
  std::ptrdiff_t root_index_ = -1;  // place in the engine's roots, -1 when not a root
  Transform transform_{*this};
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // A copy of a template: the template's checked definition (kept alive by
  // the template cache), so that the copy can go back to its pool when it is
  // removed. Null for every other object.
  const Json* template_definition_ = nullptr;
  // While a recycled copy waits in its pool, its root owns the rest of its
  // tree here (the list keeps its capacity from life to life).
  std::vector<std::unique_ptr<GameObject>> pooled_parts_;
};

const ComponentClass* find_class_of_type(const std::type_info& type);

// The object at `path` ("Canvas/Panel/Button") among `roots` and below them;
// several roots may share a first name, and each is tried in order, unless
// the first name picks one of them by "#n" (see GameObject::find).
GameObject* find_by_path(const std::vector<GameObject*>& roots, std::string_view path);

template <class T>
T* GameObject::as(Component* c) {
  if (!c->class_ || c->virtual_runs_) return dynamic_cast<T*>(c);
  // By class record: where a T starts inside such a component, or none.
  constexpr std::ptrdiff_t kNotAT = PTRDIFF_MIN;
  thread_local std::unordered_map<const ComponentClass*, std::ptrdiff_t> offsets;
  auto [at, fresh] = offsets.try_emplace(c->class_, kNotAT);
  if (fresh)
    if (T* t = dynamic_cast<T*>(c))
      at->second = reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c);
  if (at->second == kNotAT) return nullptr;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + at->second);
}

template <class T>
T* GameObject::add_component() {
  static_assert(std::is_base_of_v<Component, T>);
  return static_cast<T*>(attach_component(std::make_unique<T>(), find_class_of_type(typeid(T)),
                                          callback_bits_of<T>()));
}

template <class T>
T* GameObject::get_component() const {
  for (const auto& c : components_)
    if (!c->removed_)
      if (T* t = as<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->removed_)
      if (T* t = as<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
void GameObject::collect_in_children(const GameObject& o, bool include_inactive,
                                     std::vector<T*>& out) {
  if (!include_inactive && !o.active_in_hierarchy_ && o.in_world_) return;
  for (const auto& c : o.components_)
    if (!c->removed_)
      if (T* t = as<T>(c.get())) out.push_back(t);
  for (const GameObject* child : o.children_) collect_in_children(*child, include_inactive, out);
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
  if (include_inactive || active_in_hierarchy_ || !in_world_)
    if (T* t = get_component<T>()) return t;
  for (const GameObject* child : children_)
    if (T* t = child->get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
  std::vector<T*> out;
  collect_in_children(*this, include_inactive, out);
  return out;
}

template <class T>
T* GameObject::get_component_in_parent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (T* t = o->get_component<T>()) return t;
  return nullptr;
}

}  // namespace engine
