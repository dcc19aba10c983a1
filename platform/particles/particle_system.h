#pragma once
// Particle systems: points born at their object, flying in world space under
// gravity, dying at the end of their lifetime or when they hit a collider.
//
// Particles advance in the fixed step (ParticleSimulation, after physics), so
// a run with the same seed repeats exactly: spread draws come from the shared
// seeded Random, in scene order. Each fixed step, for each live system:
//  1. particles age by the step; those past their lifetime die;
//  2. the rest fall by gravity x gravityModifier and move by their velocity;
//     with collision on, each is swept (a line cast from where it was to
//     where it is now) against solid colliders of the collision layers; a
//     particle that meets one dies there and makes a collision event;
//  3. while playing, new particles are born: rateOverTime per second (the
//     fractions carry over between steps), never more than maxParticles live;
//     a non-looping system stops emitting after `duration`;
//  4. the step's hits are reported, one ParticleHit per object hit, to both
//     sides (particle_hit.h).
//
// States: playing (play() until stop(); a non-looping system that has
// finished its duration and whose particles are all gone stops by itself);
// after stop() the live particles fly on until they die; is_stopped() is
// true once the system is not playing and no particle is left.
// Becoming live with playOnAwake plays; stopping being live (object hidden,
// component disabled) stops and clears.

#include <vector>

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/particles/particle_hit.h"
#include "platform/particles/particle_settings.h"
#include "platform/physics/physics_world.h"

namespace engine {

struct Particle {
  Vec3 position{0};  // world space
  Vec3 velocity{0};  // units per second
  float age = 0;     // seconds since birth
  float lifetime = 0;
  float size = 1;
};

class ParticleSystem : public Component {
 public:
  // Settings, read and written at run time.
  ParticleMainSettings& main() { return main_; }
  const ParticleMainSettings& main() const { return main_; }
  ParticleEmissionSettings& emission() { return emission_; }
  ParticleShapeSettings& shape() { return shape_; }
  ParticleCollisionSettings& collision() { return collision_; }
  ParticleRendererSettings& renderer() { return renderer_; }
  const ParticleRendererSettings& renderer() const { return renderer_; }

  // Starts emitting (a stopped system starts its duration afresh). No effect
  // while already playing.
  void play();
  // Stops emitting; live particles fly on, or are removed with `clear`.
  void stop(bool clear = false);
  // Removes every live particle.
  void clear();
  bool is_playing() const { return playing_; }
  bool is_stopped() const { return !playing_ && particles_.empty(); }
  // Seconds into the current emission cycle.
  float time() const { return time_; }

  // Makes `count` particles at once, playing or not, up to maxParticles.
  void emit(int count);

  int particle_count() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // The collision events of the last fixed step with `other` (empty if its
  // particles hit nothing of it). Returns the number of events.
  std::size_t get_collision_events(const GameObject& other,
                                   std::vector<ParticleCollisionEvent>& out) const;

  // One fixed step; called by ParticleSimulation, then deliver_hits().
  void simulate(float dt, PhysicsWorld* world);
  void deliver_hits();

  void on_enabled() override;
  void on_disabled() override;

  static void describe(ClassBuilder<ParticleSystem>& c);

 private:
  struct HitGroup {
    Handle object;
    std::vector<ParticleCollisionEvent> events;
  };

 public:
  // The working buffers, kept (emptied) when a recycled copy is remade, so
  // that a pooled effect does not grow them again in every life.
  struct Buffers {
    std::vector<Particle> particles;
    std::vector<HitGroup> hits;
    std::vector<ParticleCollisionEvent> report;
    std::vector<PhysicsWorld::Segment> sweeps;
    std::vector<RaycastHit> sweep_hits;
    std::vector<std::uint8_t> sweep_found;
    std::vector<std::uint32_t> slot_origin;
  };
  Buffers release_buffers();
  void adopt_buffers(Buffers&& kept);

 private:
  void spawn(int count);
  HitGroup& group_for(GameObject& other);
  // Room for a full system's particles, sweeps and hits, made when the
  // system goes live, so that filling up later allocates nothing.
  void reserve_buffers();

  ParticleMainSettings main_;
  ParticleEmissionSettings emission_;
  ParticleShapeSettings shape_;
  ParticleCollisionSettings collision_;
  ParticleRendererSettings renderer_;

  bool playing_ = false;
  float time_ = 0;
  float emit_carry_ = 0;
  std::vector<Particle> particles_;
  // Hits of the last step. Groups past hit_count_ are spare, kept with their
  // event lists so that a steady run allocates nothing.
  std::vector<HitGroup> hits_;
  std::size_t hit_count_ = 0;
  ParticleHit report_;
  // Scratch of one step's sweeps, by particle index at the step's start,
  // kept so that a steady run allocates nothing.
  std::vector<PhysicsWorld::Segment> sweeps_;
  std::vector<RaycastHit> sweep_hits_;
  std::vector<std::uint8_t> sweep_found_;
  std::vector<std::uint32_t> slot_origin_;  // particle slot -> index at the step's start
};

}  // namespace engine
