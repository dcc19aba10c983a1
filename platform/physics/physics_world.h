#pragma once
// The physics world: rigid bodies and colliders simulated by Bullet, contact
// events, and ray, line and sphere casts. One per engine:
// `engine.service<PhysicsWorld>()`.
//
// Each fixed step (after the fixed-step callbacks):
//  1. transforms moved by code since the last step move their bodies and
//     colliders (teleports; velocities are kept);
//  2. Bullet advances exactly one internal step of the fixed step's length,
//     so a run with the same scene and inputs repeats exactly; the world's
//     actions (PhysicsAction, the wheeled vehicles) run inside it;
//  3. the new poses of moving bodies are written to their transforms;
//  4. pairs of colliders that began touching in this step are collected, then
//     reported: on_trigger_enter (when either collider is a trigger) or
//     on_collision_enter (when at least one side is a dynamic body) to the
//     live components of both objects (and of the body's object, for a
//     collider on a child of a body). A pair that stays in contact reports
//     nothing more; a collider that is disabled or removed leaves its pairs,
//     and one disabled or removed by an earlier callback of the same step
//     gets no further reports.
//
// Fast bodies do not pass through thin things: dynamic bodies use Bullet's
// continuous collision against solids, and a body that moved further than its
// own size in a step is swept along its path against the trigger volumes near
// it (and, if it is a trigger itself, against everything), so a bullet
// reports the target it crossed in one step.
//
// Filtering: two colliders meet when the layers of their objects collide
// (all pairs by default). Two static colliders never meet, nor do the
// colliders of one body.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/core/subsystem.h"
#include "platform/math/rotation.h"
#include "platform/physics/collision.h"

namespace engine {

class Engine;
class GameObject;
class Collider;
class RigidBody;
struct PhysicsProxy;
struct PhysicsAccess;

// Something that acts inside every physics step, as a wheeled vehicle pushes
// its body on its springs. Actions run during the step, after the bodies have
// moved and before contacts are reported, in the order they were added; an
// action must not add or remove bodies, colliders or actions while it runs.
class PhysicsAction {
 public:
  virtual ~PhysicsAction() = default;
  // `dt`: the step's length in seconds.
  virtual void physics_step(float dt) = 0;
  // The world is going away while the action is still added to it; the
  // action must not call it again.
  virtual void world_gone() {}
};

class PhysicsWorld : public Subsystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  // Runs before other services in the fixed phase, so that everything that
  // reads poses after a step sees them updated.
  int order() const override { return -100; }
  void fixed_step(Engine& engine, float dt) override;

  // World gravity in metres per second squared; (0, -9.81, 0) unless set.
  Vec3 gravity() const;
  void set_gravity(const Vec3& g);

  // Layer collision matrix (layers 0..31, symmetric).
  void set_layers_collide(int a, int b, bool collide);
  bool layers_collide(int a, int b) const;

  // Casts against solid colliders whose object's layer is in `layer_mask`.
  // TRIGGER VOLUMES ARE NEVER HIT by these queries. They see the world as the
  // last fixed step left it, together with colliders made since and bodies
  // moved through RigidBody; a transform moved by code this frame reaches
  // the casts after sync_transforms() or the next fixed step.
  // Each returns true and fills `hit` (which may be null) with the nearest
  // hit. `direction` need not be unit length; a zero direction hits nothing.
  // Rays and line casts meet boxes and balls exactly on their faces, sharp
  // edges included; a cast that starts inside a shape does not hit it.
  bool raycast(const Vec3& origin, const Vec3& direction, float max_distance, RaycastHit* hit,
               std::uint32_t layer_mask = ~0u);
  bool linecast(const Vec3& from, const Vec3& to, RaycastHit* hit, std::uint32_t layer_mask = ~0u);
  // Many line casts at once (a particle system's sweeps in one step): for
  // each segment, found[i] and hits[i] are what linecast(from, to, ...) gives.
  // One broadphase query covers them all and each segment is tested only
  // against the colliders near it, so many short segments cost far less than
  // one cast each. `hits` and `found` hold at least one entry per segment.
  struct Segment {
    Vec3 from{0}, to{0};
  };
  void linecasts(std::span<const Segment> segments, std::span<RaycastHit> hits,
                 std::span<std::uint8_t> found, std::uint32_t layer_mask = ~0u);
  // Makes room for batches of up to `segments` line casts, so that a
  // particle system that fills up later makes its casts without allocating.
  void reserve_linecasts(std::size_t segments);
  // A sphere of `radius` moved from `origin` along `direction`; the hit's
  // distance is how far the sphere's centre travelled.
  bool sphere_cast(const Vec3& origin, float radius, const Vec3& direction, float max_distance,
                   RaycastHit* hit, std::uint32_t layer_mask = ~0u);

  // True when a collider on `a` or below it and one on `b` or below it were
  // touching when the last fixed step ended: a pair that reports no new
  // enter while it lasts. Triggers count, as for the contact events.
  bool touching(const GameObject& a, const GameObject& b) const;

  // Applies code-made transform changes to bodies and colliders now (the
  // fixed step does this itself).
  void sync_transforms();

  // Actions run inside every step (see PhysicsAction). Adding one twice
  // keeps one; removing one that is not there does nothing.
  void add_action(PhysicsAction& action);
  void remove_action(PhysicsAction& action);

  // Counts for tests and tools.
  int body_count() const;
  int collider_object_count() const;  // Bullet objects, bodies included
  // Bullet objects no longer needed, kept to be taken over by the next
  // object that needs one of the same kind and shapes (a recycled copy
  // takes back its own), so that copies made and removed all the time
  // allocate nothing once warm.
  int parked_count() const;

  // Used by RigidBody and Collider when they go live, change or go.
  //
  // An object coming into the world (its body live, its colliders about to
  // be) or leaving it (its body gone, its colliders about to be) gets its
  // Bullet objects once it is settled, at the next step, cast or body call
  // that needs them, not once per component on the way.
  void refresh(GameObject& object);
  // Builds what waits (see refresh).
  void settle();
  void collider_gone(Collider& collider);
  void body_gone(RigidBody& body);
  void body_settings_changed(RigidBody& body);
  struct Impl;

 private:
  friend struct PhysicsAccess;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
