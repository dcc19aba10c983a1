/*
 * Ties collider shapes to the physics world: settings live here as plain values, and the world is
 * asked to refresh the whole object when one goes live or changes. Going live caches the world
 * pointer, which later changes, disabling and removal all use. Setters store first and then call
 * changed(), so the refresh sees the new value.
 */
#include "platform/physics/collider.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/data/registry.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CapsuleCollider);
ENGINE_REGISTER_COMPONENT(BoxCollider);
ENGINE_REGISTER_COMPONENT(SphereCollider);

void Collider::describe(ClassBuilder<Collider>& c) {
  c.field("isTrigger", &Collider::is_trigger_);
  c.field("center", &Collider::center_);
}
void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
  c.inherit<Collider>();
  c.field("direction", &CapsuleCollider::direction_);
  c.field("height", &CapsuleCollider::height_);
  c.field("radius", &CapsuleCollider::radius_);
}
void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
  c.inherit<Collider>();
  c.field("size", &BoxCollider::size_);
}
void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
  c.inherit<Collider>();
  c.field("radius", &SphereCollider::radius_);
}

Collider::~Collider() {
  // Set before the call below, so the world already sees this collider as gone while handling it.
  gone_ = true;
  if (proxy_ && world_) world_->collider_gone(*this);
}

void Collider::on_enabled() {
  off_ = false;
  world_ = &engine().service<PhysicsWorld>();
  world_->refresh(game_object());
}
void Collider::on_disabled() {
  off_ = true;
  if (world_) world_->collider_gone(*this);
}
void Collider::on_removed() {
  off_ = true;
  if (world_) world_->collider_gone(*this);
}

void Collider::changed() {
  // Without a proxy there is nothing to rebuild; the setter's value just stays stored.
  if (proxy_ && world_) world_->refresh(game_object());
}

int Collider::layer() const {
  return game_object().layer();
}

RigidBody* Collider::attached_rigidbody() const {
  // The proxy's answer is final, even when null; the walk below takes the nearest live body,
  // starting at this object.
  if (proxy_) return proxy_->body;
  for (const GameObject* o = &game_object(); o; o = o->parent())
    if (RigidBody* rb = o->get_component<RigidBody>(); rb && rb->is_live()) return rb;
  return nullptr;
}

void Collider::set_trigger(bool trigger) {
  // Unlike the other setters, an equal value causes no rebuild here.
  if (is_trigger_ == trigger) return;
  is_trigger_ = trigger;
  changed();
}
void Collider::set_center(const Vec3& c) {
  center_ = c;
  changed();
}

void CapsuleCollider::set_direction(int axis) {
  // Out-of-range axes go to the nearest end: 5 becomes 2, -1 becomes 0.
  direction_ = std::clamp(axis, 0, 2);
  changed();
}
void CapsuleCollider::set_height(float h) {
  height_ = std::max(h, 0.0f);
  changed();
}
void CapsuleCollider::set_radius(float r) {
  radius_ = std::max(r, 0.0f);
  changed();
}
void BoxCollider::set_size(const Vec3& s) {
  // Clamped per axis: (-1, 2, 3) becomes (0, 2, 3).
  size_ = glm::max(s, Vec3(0));
  changed();
}
void SphereCollider::set_radius(float r) {
  radius_ = std::max(r, 0.0f);
  changed();
}

}  // namespace engine
