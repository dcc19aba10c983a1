/*
 * Keeps a scene object's place in the tree, its activation and its components, and resolves
 * slash-separated paths to objects. set_parent changes the parent pointer and the child lists
 * together, and the engine is told of changes to tags, structure and activation. Effective
 * activation is stored per object and flows from parent to children through
 * update_hierarchy_activation, which set_active and set_parent call for objects in the world. Path
 * look-ups share pick, and unique_path numbers siblings by a matching rule.
 */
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

void GameObject::set_tag(std::string tag) {
  if (tag == tag_) return;
  tag_ = std::move(tag);
  engine_.scene_edited();  // the kept answers of the tag finds
}

void GameObject::set_layer(int layer) {
  assert(layer >= 0 && layer <= 31);
  layer_ = std::clamp(layer, 0, 31);
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  // Outside the world only the flag is stored. A root counts as having an active parent.
  if (!in_world_) return;
  update_hierarchy_activation(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::update_hierarchy_activation(bool parent_active) {
  const bool now = parent_active && active_self_;
  // An unchanged result ends the walk: a child switched off itself stays false when its parent
  // turns on, so its subtree needs no visit.
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  engine_.object_activation_changed(*this);
  // Children may be reparented by the callbacks; walk a copy of handles.
  const std::vector<GameObject*> kids = children_;
  // The flag is read again for each child because a callback may have changed it; a child moved
  // elsewhere is skipped.
  for (GameObject* child : kids)
    if (child->parent_ == this) child->update_hierarchy_activation(active_in_hierarchy_);
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == parent_) return;
  assert(parent != this && !(parent && parent->is_child_of(*this)) && "parenting loop");
  // Where asserts are compiled out, a move that would close a loop is ignored; the upward walks
  // over parent_ would never end in one.
  if (parent && (parent == this || parent->is_child_of(*this))) return;
  // Read before parent_ changes and written back after it; scale is not kept.
  const Vec3 world_pos = transform_.position();
  const Quat world_rot = transform_.rotation();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else if (in_world_) {
    engine_.remove_root(*this);
  }
  parent_ = parent;
  engine_.shape_changed();
  if (parent_) {
    parent_->children_.push_back(this);
  } else if (in_world_) {
    engine_.add_root(*this);
  }
  if (keep_world) {
    transform_.set_position(world_pos);
    transform_.set_rotation(world_rot);
  }
  // Comes last, so that activation callbacks see the object in its new place.
  if (in_world_) update_hierarchy_activation(parent_ ? parent_->active_in_hierarchy_ : true);
}

std::size_t GameObject::child_count() const {
  std::size_t n = 0;
  for (const GameObject* c : children_) n += c->removal_pending_ ? 0 : 1;
  return n;
}

GameObject* GameObject::child(std::size_t index) const {
  for (GameObject* c : children_) {
    if (c->removal_pending_) continue;
    // For child(1) with A, B (removal pending) and C: A takes index from 1 to 0, B is skipped, C
    // is returned.
    if (index-- == 0) return c;
  }
  return nullptr;
}

namespace {

// A path's name: the name itself, and which of the objects of that name
// (1 the first; 0 when the name carries no "#n").
struct PathName {
  std::string_view name;
  std::size_t nth = 0;
};

PathName split_path_name(std::string_view segment) {
  const auto hash = segment.rfind('#');
  if (hash == std::string_view::npos || hash + 1 == segment.size()) return {segment};
  std::size_t n = 0;
  for (std::size_t i = hash + 1; i < segment.size(); ++i) {
    const char d = segment[i];
    // The bound is tested before each multiplication, so n never passes 1000000009. "Car#12"
    // yields "Car" and 12; "Car#", "Car#x" and "Car#0" stay whole names with nth 0.
    if (d < '0' || d > '9' || n > 100000000) return {segment};
    n = n * 10 + static_cast<std::size_t>(d - '0');
  }
  if (n == 0) return {segment};
  return {segment.substr(0, hash), n};
}

// The object `segment` names among `list`: the whole name first, then the
// n-th of the name before "#n". Objects whose removal is due are gone for
// look-ups already, as they are for child counts.
template <class List>
GameObject* pick(const List& list, std::string_view segment) {
  for (GameObject* o : list)
    if (o && !o->removal_pending() && o->name() == segment) return o;
  const PathName p = split_path_name(segment);
  if (p.nth == 0) return nullptr;
  std::size_t seen = 0;
  for (GameObject* o : list)
    if (o && !o->removal_pending() && o->name() == p.name && ++seen == p.nth) return o;
  return nullptr;
}

}  // namespace

GameObject* GameObject::find(std::string_view path) const {
  const GameObject* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    // The first match is final at each level: if the first Panel lacks a Button, a second Panel is
    // not tried. An empty path returns this object, so "Panel/" gives Panel.
    const GameObject* next = pick(current->children_, path.substr(0, slash));
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(current);
}

GameObject* find_by_path(const std::vector<GameObject*>& roots, std::string_view path) {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  bool named = false;  // some root carries the whole first name
  for (GameObject* r : roots) {
    // Null: a root removed during an unload.
    if (!r || r->name() != head || r->removal_pending()) continue;
    named = true;
    if (slash == std::string_view::npos) return r;
    if (GameObject* o = r->find(rest)) return o;
  }
  // A root literally named "Car#2" rules out reading the suffix as a count, even when the rest of
  // the path was not found below it.
  if (named) return nullptr;
  const PathName p = split_path_name(head);
  if (p.nth == 0) return nullptr;
  GameObject* root = pick(roots, head);
  if (!root || slash == std::string_view::npos) return root;
  return root->find(rest);
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

std::string GameObject::unique_path() const {
  std::string p;
  for (const GameObject* o = this; o; o = o->parent_) {
    const std::vector<GameObject*>& siblings = o->parent_ ? o->parent_->children_ : engine_.roots();
    std::size_t nth = 0, same = 0;
    for (const GameObject* s : siblings) {
      // Others due for removal are not counted, as in pick, but the object itself is. The last of
      // three live siblings named Car gets nth 3 and "Car#3"; the first stays plain.
      if (!s || s->name_ != o->name_ || (s->removal_pending_ && s != o)) continue;
      ++same;
      if (s == o) nth = same;
    }
    std::string segment = o->name_;
    if (nth > 1) segment += "#" + std::to_string(nth);
    p = p.empty() ? segment : segment + "/" + p;
  }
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
  engine_.shape_changed();
  if (in_world_ && active_in_hierarchy_) {
    c->created_ = true;
    c->on_created();
    // on_created may have disabled or removed the component or deactivated the object, so all
    // three are checked before it goes live.
    if (c->enabled_ && !c->removed_ && active_in_hierarchy_) engine_.go_live(*c);
  }
  return c;
}

}  // namespace engine
