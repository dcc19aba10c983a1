#pragma once
// What an effect leaves behind: when its object starts, a copy of `prefab`
// is made where the object stands, facing as it faces, standing free of it
// (the scorch mark and the wreck of a car outlive the burst that made them),
// and removed `seconds` later. The copy is scenery: it takes no part in
// the game's rules unless its template gives it components that do.
// With `onGround` the copy is a mark on the ground (a scorch): it lies flat
// on the first fixed surface below the effect, within `groundReach` metres,
// turned only about the vertical; a body on a layer of its own (the soldier
// a missile struck) is looked through. With no such surface below it is not
// made: a burst in the air leaves no mark hanging there.

#include "platform/core/component.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

namespace engine {

class Remains : public Component {
 public:
  Prefab prefab;
  float seconds = 20;  // how long the copy stays; 0 for the end of its first frame
  bool onGround = false;
  float groundReach = 5;  // metres below the effect

  void on_start() override;

  static void describe(ClassBuilder<Remains>& c) {
    c.field("prefab", &Remains::prefab);
    c.field("seconds", &Remains::seconds);
    c.field("onGround", &Remains::onGround);
    c.field("groundReach", &Remains::groundReach);
  }
};

}  // namespace engine

namespace engine {

// A projectile's impact: the first time its object enters a trigger or
// meets a body, a copy of `prefab` (sparks, a puff of dust) is made at the
// point of contact, facing back the way the projectile came, and removed
// `seconds` later. Once per life of the object: a recycled copy may hit
// again.
class ImpactEffect : public Component {
 public:
  Prefab prefab;
  float seconds = 1;

  void on_enabled() override { spent_ = false; }
  void on_trigger_enter(Collider& other) override;
  void on_collision_enter(const Collision& collision) override;

  static void describe(ClassBuilder<ImpactEffect>& c) {
    c.field("prefab", &ImpactEffect::prefab);
    c.field("seconds", &ImpactEffect::seconds);
    c.state("spent", &ImpactEffect::spent_);
  }

 private:
  void show(const Vec3& at, const Vec3& facing);
  bool spent_ = false;
};

}  // namespace engine
