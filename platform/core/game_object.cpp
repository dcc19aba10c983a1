#include "platform/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/engine.h"
#include "platform/data/registry.h"

namespace engine {

const ComponentClass* find_class_of_type(const std::type_info& type) {
  return Registry::instance().find(type);
}

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::set_layer(int layer) {
  assert(layer >= 0 && layer <= 31);
  layer_ = std::clamp(layer, 0, 31);
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  if (!in_world_) return;
  update_hierarchy_activation(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::update_hierarchy_activation(bool parent_active) {
  const bool now = parent_active && active_self_;
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  engine_.object_activation_changed(*this);
  // Children may be reparented by the callbacks; walk a copy of handles.
  const std::vector<GameObject*> kids = children_;
  for (GameObject* child : kids)
    if (child->parent_ == this) child->update_hierarchy_activation(active_in_hierarchy_);
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == parent_) return;
  assert(parent != this && !(parent && parent->is_child_of(*this)) && "parenting loop");
  if (parent && (parent == this || parent->is_child_of(*this))) return;
  const Vec3 world_pos = transform_.position();
  const Quat world_rot = transform_.rotation();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else if (in_world_) {
    engine_.remove_root(*this);
  }
  parent_ = parent;
  ++engine_.shape_changes_;
  if (parent_) {
    parent_->children_.push_back(this);
  } else if (in_world_) {
    engine_.add_root(*this);
  }
  if (keep_world) {
    transform_.set_position(world_pos);
    transform_.set_rotation(world_rot);
  }
  if (in_world_) update_hierarchy_activation(parent_ ? parent_->active_in_hierarchy_ : true);
}

GameObject* GameObject::find(std::string_view path) const {
  const GameObject* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const GameObject* c : current->children_)
      if (c->name_ == head) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(current);
}

GameObject* find_by_path(const std::vector<GameObject*>& roots, std::string_view path) {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (GameObject* r : roots) {
    if (!r || r->name() != head) continue;  // null: a root removed during an unload
    if (slash == std::string_view::npos) return r;
    if (GameObject* o = r->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

bool GameObject::is_child_of(const GameObject& ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

Component* GameObject::get_component(std::string_view type_name) const {
  for (const auto& c : components_)
    if (!c->removed_ && c->class_ && c->class_->name == type_name) return c.get();
  return nullptr;
}

Component* GameObject::attach_component(std::unique_ptr<Component> component,
                                        const ComponentClass* cls, std::uint32_t callbacks) {
  Component* c = component.get();
  c->owner_ = this;
  c->engine_ = &engine_;
  c->class_ = cls;
  static_assert(kCallRootMotion <= 0xff, "callback bits fit a byte");
  c->callbacks_ = static_cast<std::uint8_t>(callbacks);
  // Only the runners of the component's own class call it directly.
  c->virtual_runs_ = !cls || cls->type != typeid(*c);
  components_.push_back(std::move(component));
  ++engine_.shape_changes_;
  if (in_world_ && active_in_hierarchy_) {
    c->created_ = true;
    c->on_created();
    if (c->enabled_ && !c->removed_ && active_in_hierarchy_) engine_.go_live(*c);
  }
  return c;
}

}  // namespace engine
