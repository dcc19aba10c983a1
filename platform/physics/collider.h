#pragma once
// Colliders: the shapes that touch, trigger and are hit by casts.
//
// A collider on an object with a RigidBody is part of that body. One on a
// child object of a body follows the body. Any other collider is static: it
// stays where its transform puts it (code may still move it; the move reaches
// physics before the next step).
//
// A trigger collider pushes nothing and is not hit by casts; it reports
// Component::on_trigger_enter to both sides when something enters it. The
// object's layer decides what it meets (PhysicsWorld::set_layers_collide).
// Sizes are in the object's space and scaled by the object's scale as it is
// when the collider is (re)built: after a change of scale at run time, call
// a setter to rebuild.

#include "platform/core/component.h"
#include "platform/math/rotation.h"

namespace engine {

template <class T>
class ClassBuilder;
class PhysicsWorld;
class RigidBody;
struct PhysicsProxy;

class Collider : public Component {
 public:
  ~Collider() override;

  bool is_trigger() const { return is_trigger_; }
  void set_trigger(bool trigger);
  // Offset of the shape from the object's origin, in the object's space.
  const Vec3& center() const { return center_; }
  void set_center(const Vec3& c);
  int layer() const;
  // The body this collider belongs to or follows, or null for a static one.
  RigidBody* attached_rigidbody() const;

  void on_enabled() override;
  void on_disabled() override;
  void on_removed() override;

  static void describe(ClassBuilder<Collider>& c);

 protected:
  Collider() = default;
  // Tells the physics world that the shape changed; it rebuilds at once.
  void changed();

 private:
  friend class PhysicsWorld;
  bool is_trigger_ = false;
  Vec3 center_{0};
  PhysicsWorld* world_ = nullptr;
  PhysicsProxy* proxy_ = nullptr;  // the Bullet object this collider is part of
  int child_index_ = -1;           // its place in that object's compound shape
  bool gone_ = false;              // being destroyed: never part of the world again
  // Went dead (disabled or removed) since it was last live. A collider that
  // is enabled on an active object but not live and not `off_` is about to
  // go live (its object is coming into the world).
  bool off_ = false;
};

// Axis 0, 1 or 2 (X, Y, Z); height is end to end, caps included.
class CapsuleCollider : public Collider {
 public:
  int direction() const { return direction_; }
  void set_direction(int axis);
  float height() const { return height_; }
  void set_height(float h);
  float radius() const { return radius_; }
  void set_radius(float r);
  static void describe(ClassBuilder<CapsuleCollider>& c);

 private:
  int direction_ = 1;
  float height_ = 2;
  float radius_ = 0.5f;
};

class BoxCollider : public Collider {
 public:
  const Vec3& size() const { return size_; }  // full edge lengths
  void set_size(const Vec3& s);
  static void describe(ClassBuilder<BoxCollider>& c);

 private:
  Vec3 size_{1};
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float r);
  static void describe(ClassBuilder<SphereCollider>& c);

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
