#pragma once
// The settings of a particle system, grouped as the scene file groups them.
// All are read and written freely at run time; a change takes effect from
// the next fixed step.
//
// Scene form (fields of "ParticleSystem"; every key optional):
//   "main": {"duration": 5, "loop": true, "startLifetime": 5, "startSpeed": 5,
//            "startSize": 1, "maxParticles": 1000, "gravityModifier": 0,
//            "playOnAwake": true},
//   "emission": {"enabled": true, "rateOverTime": 10},
//   "shape": {"enabled": true, "angle": 25, "radius": 0},
//   "collision": {"enabled": false, "collidesWith": -1, "sendCollisionMessages": true},
//   "renderer": {"additive": false, "colorOverLifetime": false, "endColor": [1, 1, 1, 0],
//                "endSize": 1, "stretch": 0}

#include <cstdint>

#include "platform/data/field_codec.h"

namespace engine {

// What a scene file may ask of one system: storage for every live particle
// is taken up front, and a rate far beyond what the limit can hold is a typo.
inline constexpr int kMaxParticlesLimit = 100000;
inline constexpr float kMaxRateOverTime = 1000000;

struct ParticleMainSettings {
  float duration = 5;                   // seconds of one emission cycle
  bool loop = true;                     // start the next cycle when one ends
  float start_lifetime = 5;             // seconds a particle lives
  float start_speed = 5;                // units per second at birth
  float start_size = 1;                 // for drawing
  Vec4 start_color{1, 0.85f, 0.4f, 1};  // RGBA, for drawing
  int max_particles = 1000;             // emission pauses while this many live
  float gravity_modifier = 0;           // times world gravity
  bool play_on_awake = true;            // play each time the system becomes live
};

struct ParticleEmissionSettings {
  bool enabled = true;
  float rate_over_time = 10;  // particles per second while playing
};

// A cone about the object's forward axis: directions are spread evenly over
// the cone of half-angle `angle` degrees; birth points over a disc of
// `radius` square to the axis, centred on the object. Disabled: straight
// along forward from the object's position.
struct ParticleShapeSettings {
  bool enabled = true;
  float angle = 25;
  float radius = 0;
};

struct ParticleCollisionSettings {
  bool enabled = false;
  // Layers of the colliders that particles hit (-1: all).
  int collides_with = -1;
  // Report hits with Component::on_particle_hit (particle_hit.h).
  bool send_collision_messages = true;
  std::uint32_t layer_mask() const { return static_cast<std::uint32_t>(collides_with); }
};

// How the particles are drawn; nothing here changes how they move.
struct ParticleRendererSettings {
  // Adds its light to what lies behind (flashes, fire, sparks, tracers);
  // otherwise blended over it (smoke, dust, debris).
  bool additive = false;
  // The colour runs from startColor at birth to endColor at death. Off: it
  // stays startColor and fades out over the last 30% of the life.
  bool color_over_lifetime = false;
  Vec4 end_color{1, 1, 1, 0};
  float end_size = 1;  // size at death, times startSize; linear over the life
  // Drawn out along its motion, as long as this many seconds of it
  // (tracers, sparks); 0 keeps it round.
  float stretch = 0;
};

template <>
struct FieldCodec<ParticleMainSettings> {
  static const char* kind() { return "particle main settings"; }
  static void read(JsonView j, ParticleMainSettings& v, LoadContext& ctx);
  static Json write(const ParticleMainSettings& v, SaveContext& ctx);
};
template <>
struct FieldCodec<ParticleEmissionSettings> {
  static const char* kind() { return "particle emission settings"; }
  static void read(JsonView j, ParticleEmissionSettings& v, LoadContext& ctx);
  static Json write(const ParticleEmissionSettings& v, SaveContext& ctx);
};
template <>
struct FieldCodec<ParticleShapeSettings> {
  static const char* kind() { return "particle shape settings"; }
  static void read(JsonView j, ParticleShapeSettings& v, LoadContext& ctx);
  static Json write(const ParticleShapeSettings& v, SaveContext& ctx);
};
template <>
struct FieldCodec<ParticleCollisionSettings> {
  static const char* kind() { return "particle collision settings"; }
  static void read(JsonView j, ParticleCollisionSettings& v, LoadContext& ctx);
  static Json write(const ParticleCollisionSettings& v, SaveContext& ctx);
};

template <>
struct FieldCodec<ParticleRendererSettings> {
  static const char* kind() { return "particle renderer settings"; }
  static void read(JsonView j, ParticleRendererSettings& v, LoadContext& ctx);
  static Json write(const ParticleRendererSettings& v, SaveContext& ctx);
};

}  // namespace engine
