#pragma once
// What particle collisions report (Component::on_particle_hit).
//
// After each fixed step, for every object that live particles of a system hit
// in that step, the engine makes one report to each side:
//  - the live components of the particle system's object get `other` = the
//    object hit (the object of the collider that was hit);
//  - the live components of the object hit get `other` = the particle
//    system's object.
// Both carry the same events: one per particle that struck the object in
// that step, in the order the particles were simulated. The report and its
// pointers are valid only during the call.

#include <vector>

#include "platform/data/field_codec.h"
#include "platform/math/rotation.h"

namespace engine {

class GameObject;

struct ParticleCollisionEvent {
  Vec3 intersection{0};  // world point where the particle met the collider
  Vec3 normal{0};        // unit surface normal there, facing the particle
  Vec3 velocity{0};      // the particle's velocity when it hit, units per second
};

// Printed (and read) as {"intersection": [x, y, z], "normal": [...], "velocity": [...]},
// for behaviours that keep the events of their last hit as run-time state.
template <>
struct FieldCodec<ParticleCollisionEvent> {
  static const char* kind() { return "particle collision event"; }
  static void read(JsonView j, ParticleCollisionEvent& v, LoadContext&) {
    if (!j.is_object()) detail::expected("an object", j);
    v = ParticleCollisionEvent{};
    if (j.contains("intersection")) v.intersection = detail::read_vec<3>(j["intersection"]);
    if (j.contains("normal")) v.normal = detail::read_vec<3>(j["normal"]);
    if (j.contains("velocity")) v.velocity = detail::read_vec<3>(j["velocity"]);
  }
  static Json write(const ParticleCollisionEvent& v, SaveContext&) {
    return Json{{"intersection", detail::write_vec<3>(v.intersection)},
                {"normal", detail::write_vec<3>(v.normal)},
                {"velocity", detail::write_vec<3>(v.velocity)}};
  }
};

struct ParticleHit {
  GameObject* other = nullptr;
  std::vector<ParticleCollisionEvent> events;
};

}  // namespace engine
