#pragma once
// What contact callbacks and physics queries report.

#include "platform/math/rotation.h"

namespace engine {

class GameObject;
class Transform;
class RigidBody;
class Collider;

// The other side of a contact that began in the last fixed step, as seen by
// the object receiving Component::on_collision_enter.
struct Collision {
  // The other body's object (the other collider's object when it has no body).
  GameObject* game_object = nullptr;
  Transform* transform = nullptr;
  RigidBody* rigidbody = nullptr;  // null for a static collider
  Collider* collider = nullptr;    // the other collider itself
  Vec3 point{0};                   // world point of the deepest contact
  Vec3 normal{0};                  // unit, from the other collider towards the receiver
  // The receiver's velocity minus the other's, both as they were just before
  // the step in which the contact began (metres per second).
  Vec3 relative_velocity{0};
};

// The nearest solid collider met by a ray, line or sphere cast.
struct RaycastHit {
  Vec3 point{0};       // world point of the hit (for a sphere cast: on the surface hit)
  Vec3 normal{0};      // unit surface normal at the hit, facing the caster
  float distance = 0;  // from the cast's origin along its direction
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's object's transform
  GameObject* game_object = nullptr;
  RigidBody* rigidbody = nullptr;  // the body the collider belongs to, if any
};

}  // namespace engine
