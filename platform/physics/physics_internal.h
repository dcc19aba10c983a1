#pragma once
// Inside the physics world: the Bullet objects behind bodies and colliders.
// Only the physics sources include this (and Bullet with it).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/math/rotation.h"

namespace engine {

class Collider;
class RigidBody;
class PhysicsWorld;

inline btVector3 to_bt(const Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vec3 to_vec(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion to_bt(const Quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat to_quat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

// Sum of the change counts of an object's transform and its ancestors'. It
// changes whenever the object's world pose may have changed through code.
inline std::uint32_t hierarchy_stamp(const GameObject& o) {
  std::uint32_t s = 0;
  for (const GameObject* p = &o; p; p = p->parent()) s += p->transform().change_count();
  return s;
}

// What one Bullet shape of a proxy is, in world units: two proxies whose
// keys are equal have identical shapes, so one can stand in for the other.
struct ShapeKey {
  enum Type : int { CapsuleX, CapsuleY, CapsuleZ, Box, Sphere };
  int type = Sphere;
  Vec3 size{0};    // capsule: radius, cylinder length; box: half extents; sphere: radius
  Vec3 offset{0};  // a compound child's place in its body
  bool operator==(const ShapeKey&) const = default;
};

// One Bullet collision object: a body with its own colliders, or a single
// collider that is static or follows a body from a child object.
//
// A proxy that its object no longer needs is parked rather than freed: it
// stays in Bullet's world (so its broadphase entry is kept) but touches,
// moves and reports nothing, and the next object that needs a proxy of the
// same kind and shapes takes it over (a recycled projectile takes back its
// own). Parked proxies have a null Bullet user pointer and no filter group,
// which every query and pair test of the world rejects.
struct PhysicsProxy {
  enum class Kind { Static, Follower, Body };
  Kind kind = Kind::Static;
  GameObject* owner = nullptr;
  // Body: the body itself; Follower: the body followed; Static: null.
  RigidBody* body = nullptr;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Kind::Body
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<Collider*> colliders;  // by compound child index (one when not compound)
  std::uint32_t stamp = 0;           // hierarchy stamp the Bullet pose matches
  int layer = 0;
  bool trigger = false;        // no contact response
  bool dynamic = false;        // moved by physics (own body, or the followed body, not kinematic)
  bool kinematic = false;      // a kinematic body (Bullet flags differ)
  std::vector<ShapeKey> keys;  // the shapes, by collider (empty: a body without shape)
  int index = -1;              // place in the world's live proxy list, -1 while parked
  std::uint64_t serial = 0;    // order of going live (the sweeps meet triggers in it)
  // Bodies: state just before the step, for sweeps and relative velocities.
  btVector3 prev_position{0, 0, 0};
  btVector3 prev_velocity{0, 0, 0};
  float sweep_radius = 0;
  float sweep_threshold = 0;
  // The pose at the dispatcher's last pass over the pairs that looked at
  // this object, and the last pass at which it had moved (see Dispatcher).
  btTransform seen_pose;
  std::uint64_t seen_pass = 0;
  std::uint64_t moved_pass = 0;

  btRigidBody* rigid() const {
    return kind == Kind::Body ? static_cast<btRigidBody*>(object.get()) : nullptr;
  }
  Collider* collider_at(int child) const {
    if (colliders.size() == 1) return colliders[0];
    return child >= 0 && child < static_cast<int>(colliders.size()) ? colliders[child] : nullptr;
  }
};

// For physics sources that extend the world from outside physics_world.cpp
// (the wheeled vehicle): the Bullet world and a body's Bullet body.
struct PhysicsAccess {
  static btDiscreteDynamicsWorld& bullet_world(PhysicsWorld& world);
  // Null while the body is out of the world (disabled, inactive, removed).
  static btRigidBody* bullet_body(const RigidBody& body);
  static const PhysicsProxy* proxy_of(const btCollisionObject* object) {
    return object ? static_cast<const PhysicsProxy*>(object->getUserPointer()) : nullptr;
  }
};

}  // namespace engine
