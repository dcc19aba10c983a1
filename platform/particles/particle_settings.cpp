/*
 * Reads and writes the settings groups of a particle system through tables that pair each scene
 * key with a struct member. A codec's read passes its table to read_group, which fills the struct
 * key by key, and some codecs then check the ranges of the result. Its write passes the same table
 * to write_group, so both directions use the same names. Bad input is reported by throwing
 * LoadError.
 */
#include "platform/particles/particle_settings.h"

#include <variant>

namespace engine {

namespace {

// One scene key of a settings group and the member it sets.
template <class S>
struct Key {
  const char* name;
  // The alternative held here selects the FieldCodec used for the value. A member of another type
  // needs a new alternative as well as a codec.
  std::variant<float S::*, int S::*, bool S::*, Vec4 S::*> member;
};

// Walks the keys present in the JSON rather than the table, so a missing key leaves the member as
// the caller had it. An error midway leaves the members read earlier already changed.
template <class S, std::size_t N>
void read_group(JsonView j, S& v, LoadContext& ctx, const Key<S> (&keys)[N]) {
  if (!j.is_object()) detail::expected("an object of settings", j);
  for (auto it = j.begin(), end = j.end(); it != end; ++it) {
    const Key<S>* key = nullptr;
    for (const Key<S>& k : keys)
      if (it.key() == k.name) key = &k;
    // Rejecting unknown names makes a misspelt key an error instead of a setting that silently has
    // no effect.
    if (!key) throw LoadError("unknown key \"" + std::string(it.key()) + "\"");
    try {
      std::visit(
          [&](auto member) {
            // v.*member is a reference expression, so the reference must be stripped to name the
            // right codec.
            FieldCodec<std::remove_reference_t<decltype(v.*member)>>::read(*it, v.*member, ctx);
          },
          key->member);
    } catch (const LoadError& e) {
      // Puts the key in front of the codec's message, so the error tells which setting failed.
      throw LoadError(std::string(it.key()) + ": " + e.what());
    }
  }
}

// Writes every row of the table, including members that still hold their defaults, so the output
// does not depend on the defaults staying the same.
template <class S, std::size_t N>
Json write_group(const S& v, SaveContext& ctx, const Key<S> (&keys)[N]) {
  Json j = Json::object();
  for (const Key<S>& k : keys)
    std::visit(
        [&](auto member) {
          // v is const here, so const must be stripped along with the reference to find the same
          // codec as read_group.
          j[k.name] = FieldCodec<std::remove_cvref_t<decltype(v.*member)>>::write(v.*member, ctx);
        },
        k.member);
  return j;
}

using M = ParticleMainSettings;
// These names are the scene format: renaming one makes scenes that use the old key fail to load. A
// member without a row is neither written nor accepted on reading.
const Key<M> kMain[] = {
    {"duration", &M::duration},
    {"loop", &M::loop},
    {"startLifetime", &M::start_lifetime},
    {"startSpeed", &M::start_speed},
    {"startSize", &M::start_size},
    {"startColor", &M::start_color},
    {"maxParticles", &M::max_particles},
    {"gravityModifier", &M::gravity_modifier},
    {"playOnAwake", &M::play_on_awake},
};
using E = ParticleEmissionSettings;
const Key<E> kEmission[] = {{"enabled", &E::enabled}, {"rateOverTime", &E::rate_over_time}};
using Sh = ParticleShapeSettings;
const Key<Sh> kShape[] = {
    {"enabled", &Sh::enabled}, {"angle", &Sh::angle}, {"radius", &Sh::radius}};
using C = ParticleCollisionSettings;
// collidesWith is stored as a signed int so that -1 can stand for all layers; layer_mask() turns
// it into 0xFFFFFFFF.
const Key<C> kCollision[] = {{"enabled", &C::enabled},
                             {"collidesWith", &C::collides_with},
                             {"sendCollisionMessages", &C::send_collision_messages}};

using R = ParticleRendererSettings;
const Key<R> kRenderer[] = {{"additive", &R::additive},
                            {"colorOverLifetime", &R::color_over_lifetime},
                            {"endColor", &R::end_color},
                            {"endSize", &R::end_size},
                            {"stretch", &R::stretch}};

}  // namespace

void FieldCodec<M>::read(JsonView j, M& v, LoadContext& ctx) {
  // The checks come after the whole group is read, so they also cover values that v held before.
  // When one throws, v already contains the rejected value.
  read_group(j, v, ctx, kMain);
  if (v.max_particles < 0 || v.max_particles > kMaxParticlesLimit)
    throw LoadError("maxParticles: must be from 0 to " + std::to_string(kMaxParticlesLimit));
  if (v.start_lifetime < 0) throw LoadError("startLifetime: must not be negative");
  if (v.duration <= 0) throw LoadError("duration: must be greater than 0");
}
Json FieldCodec<M>::write(const M& v, SaveContext& ctx) {
  return write_group(v, ctx, kMain);
}

void FieldCodec<E>::read(JsonView j, E& v, LoadContext& ctx) {
  read_group(j, v, ctx, kEmission);
  // Both ends are allowed. The limit is cast to int for the message so that it prints as 1000000
  // without decimals.
  if (v.rate_over_time < 0 || v.rate_over_time > kMaxRateOverTime)
    throw LoadError("rateOverTime: must be from 0 to " +
                    std::to_string(static_cast<int>(kMaxRateOverTime)) + " particles per second");
}
Json FieldCodec<E>::write(const E& v, SaveContext& ctx) {
  return write_group(v, ctx, kEmission);
}

void FieldCodec<Sh>::read(JsonView j, Sh& v, LoadContext& ctx) {
  read_group(j, v, ctx, kShape);
}
Json FieldCodec<Sh>::write(const Sh& v, SaveContext& ctx) {
  return write_group(v, ctx, kShape);
}

void FieldCodec<C>::read(JsonView j, C& v, LoadContext& ctx) {
  read_group(j, v, ctx, kCollision);
}
Json FieldCodec<C>::write(const C& v, SaveContext& ctx) {
  return write_group(v, ctx, kCollision);
}

void FieldCodec<R>::read(JsonView j, R& v, LoadContext& ctx) {
  read_group(j, v, ctx, kRenderer);
  // Written as a negated >= so that NaN, which fails every ordered comparison, is rejected
  // together with negative values.
  if (!(v.end_size >= 0)) throw LoadError("endSize: must not be negative");
  if (!(v.stretch >= 0)) throw LoadError("stretch: must not be negative");
}
Json FieldCodec<R>::write(const R& v, SaveContext& ctx) {
  return write_group(v, ctx, kRenderer);
}

}  // namespace engine
