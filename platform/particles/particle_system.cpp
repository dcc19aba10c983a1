#include "platform/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/math/random.h"
#include "platform/particles/particle_simulation.h"
#include "platform/physics/physics_world.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ParticleSystem);

void ParticleSystem::describe(ClassBuilder<ParticleSystem>& c) {
  c.field("main", &ParticleSystem::main_);
  c.field("emission", &ParticleSystem::emission_);
  c.field("shape", &ParticleSystem::shape_);
  c.field("collision", &ParticleSystem::collision_);
  c.field("renderer", &ParticleSystem::renderer_);
}

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr Vec3 kGravity{0, -9.81f, 0};
}  // namespace

void ParticleSystem::on_enabled() {
  engine().service<ParticleSimulation>().mark_dirty();
  reserve_buffers();
  if (main_.play_on_awake) play();
}

namespace {
// Hit groups made ready with room for a full system's events: as many
// objects as a burst usually strikes in one step.
constexpr std::size_t kReadyHitGroups = 4;
}  // namespace

void ParticleSystem::reserve_buffers() {
  const auto most = static_cast<std::size_t>(std::max(main_.max_particles, 0));
  particles_.reserve(most);
  report_.events.reserve(most);
  if (hits_.size() < kReadyHitGroups) hits_.resize(kReadyHitGroups);
  for (HitGroup& g : hits_) g.events.reserve(most);
  if (!collision_.enabled) return;
  sweeps_.reserve(most);
  sweep_hits_.reserve(most);
  sweep_found_.reserve(most);
  slot_origin_.reserve(most);
  engine().service<PhysicsWorld>().reserve_linecasts(most);
}

void ParticleSystem::on_disabled() {
  stop(/*clear=*/true);
  hit_count_ = 0;
  if (auto* s = engine().find_service<ParticleSimulation>()) s->mark_dirty();
}

void ParticleSystem::play() {
  if (playing_) return;
  playing_ = true;
  time_ = 0;
  emit_carry_ = 0;
}

void ParticleSystem::stop(bool clear_particles) {
  playing_ = false;
  if (clear_particles) clear();
}

void ParticleSystem::clear() {
  particles_.clear();
}

void ParticleSystem::emit(int count) {
  spawn(count);
}

void ParticleSystem::spawn(int count) {
  const int room = main_.max_particles - particle_count();
  if (count > room) count = room;
  if (count <= 0) return;
  if (particles_.capacity() < static_cast<std::size_t>(main_.max_particles))
    particles_.reserve(static_cast<std::size_t>(main_.max_particles));
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Quat rotation = t.rotation();
  const float cos_angle = std::cos(std::fmin(std::fabs(shape_.angle), 180.0f) * kDegToRad);
  for (int n = 0; n < count; ++n) {
    Particle p;
    Vec3 local_dir = kForward;
    Vec3 local_offset{0};
    if (shape_.enabled) {
      // Even over the spherical cap: the cosine of the angle from the axis is
      // uniform between cos(angle) and 1.
      const float cos_theta = 1.0f - Random::value() * (1.0f - cos_angle);
      const float sin_theta = std::sqrt(std::fmax(0.0f, 1.0f - cos_theta * cos_theta));
      const float phi = Random::value() * kTwoPi;
      local_dir = Vec3(sin_theta * std::cos(phi), sin_theta * std::sin(phi), cos_theta);
      if (shape_.radius > 0) {
        const Vec2 d = Random::inside_unit_circle() * shape_.radius;
        local_offset = Vec3(d.x, d.y, 0);
      }
    }
    p.position = origin + rotation * local_offset;
    p.velocity = rotation * local_dir * main_.start_speed;
    p.lifetime = main_.start_lifetime;
    p.size = main_.start_size;
    particles_.push_back(p);
  }
}

ParticleSystem::HitGroup& ParticleSystem::group_for(GameObject& other) {
  for (std::size_t i = 0; i < hit_count_; ++i)
    if (hits_[i].object == other.handle()) return hits_[i];
  if (hit_count_ == hits_.size()) {
    hits_.emplace_back();
    hits_.back().events.reserve(static_cast<std::size_t>(std::max(main_.max_particles, 0)));
  }
  HitGroup& g = hits_[hit_count_++];
  g.object = other.handle();
  g.events.clear();
  return g;
}

void ParticleSystem::simulate(float dt, PhysicsWorld* world) {
  hit_count_ = 0;
  const Vec3 gravity = (world ? world->gravity() : kGravity) * main_.gravity_modifier;
  const bool collide = collision_.enabled && world;
  const std::uint32_t mask = collision_.layer_mask();

  // Every particle moves first; their sweeps then go to the physics world
  // in one batch. Each particle's motion and hit depend on it alone, so
  // this is the same as moving and sweeping them one at a time.
  const std::size_t n = particles_.size();
  // Settings changed after the system went live (collision switched on, a
  // larger maximum) make their room once, not as the system fills up.
  if (collide && sweeps_.capacity() < static_cast<std::size_t>(main_.max_particles))
    reserve_buffers();
  if (collide) {
    sweeps_.resize(n);
    sweep_hits_.resize(n);
    sweep_found_.resize(n);
  }
  for (std::size_t i = 0; i < n; ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      if (collide) sweeps_[i] = {p.position, p.position};  // dies of age; sweeps nothing
      continue;
    }
    const Vec3 from = p.position;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    if (collide) sweeps_[i] = {from, p.position};
  }
  if (collide)
    world->linecasts(std::span<const PhysicsWorld::Segment>(sweeps_.data(), n),
                     std::span<RaycastHit>(sweep_hits_.data(), n),
                     std::span<std::uint8_t>(sweep_found_.data(), n), mask);

  // Deaths and hits in the order particles were visited one at a time: a
  // dead particle's slot takes the last one, which is looked at next.
  slot_origin_.resize(n);
  for (std::size_t i = 0; i < n; ++i) slot_origin_[i] = static_cast<std::uint32_t>(i);
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    const std::uint32_t at = slot_origin_[i];
    bool dies = p.age >= p.lifetime;
    if (!dies && collide && sweep_found_[at] && sweep_hits_[at].game_object) {
      const RaycastHit& hit = sweep_hits_[at];
      group_for(*hit.game_object).events.push_back({hit.point, hit.normal, p.velocity});
      dies = true;
    }
    if (dies) {
      // Order among the living does not matter to anyone, and moving the
      // last one into the gap keeps removal constant-time.
      p = particles_.back();
      particles_.pop_back();
      slot_origin_[i] = slot_origin_[particles_.size()];
    } else {
      ++i;
    }
  }

  if (playing_) {
    // A non-looping system emits only for the part of the step that falls
    // within its duration.
    const float emitting = main_.loop ? dt : std::clamp(main_.duration - time_, 0.0f, dt);
    if (emitting > 0 && emission_.enabled && emission_.rate_over_time > 0) {
      emit_carry_ += emission_.rate_over_time * emitting;
      const float whole = std::floor(emit_carry_);
      emit_carry_ -= whole;
      // While the system is full, the emission that does not fit is lost
      // rather than saved up for a burst later. Bounded before it becomes an
      // int: a rate set at run time may be anything.
      const float room = static_cast<float>(std::max(main_.max_particles - particle_count(), 0));
      spawn(static_cast<int>(std::fmin(whole, room)));
    }
    time_ += dt;
    if (time_ >= main_.duration) {
      if (main_.loop) {
        time_ = std::fmod(time_, main_.duration);
      } else {
        time_ = main_.duration;
        if (particles_.empty()) playing_ = false;
      }
    }
  }
}

void ParticleSystem::deliver_hits() {
  if (!collision_.send_collision_messages) return;
  GameObject& self = game_object();
  for (std::size_t h = 0; h < hit_count_; ++h) {
    auto* other = static_cast<GameObject*>(HandleTable::instance().get(hits_[h].object));
    if (!other) continue;
    // The report is built once per object hit, in a member kept between
    // steps, so that steady hitting does not allocate.
    report_.events.assign(hits_[h].events.begin(), hits_[h].events.end());
    report_.other = other;
    for (std::size_t i = 0; i < self.components().size(); ++i) {
      Component* c = self.components()[i].get();
      if (c->is_live()) c->on_particle_hit(report_);
    }
    // The callbacks above may have removed the object hit.
    other = static_cast<GameObject*>(HandleTable::instance().get(hits_[h].object));
    if (!other || other == &self) continue;
    report_.other = &self;
    for (std::size_t i = 0; i < other->components().size(); ++i) {
      Component* c = other->components()[i].get();
      if (c->is_live()) c->on_particle_hit(report_);
    }
  }
}

ParticleSystem::Buffers ParticleSystem::release_buffers() {
  return {std::move(particles_),  std::move(hits_),       std::move(report_.events),
          std::move(sweeps_),     std::move(sweep_hits_), std::move(sweep_found_),
          std::move(slot_origin_)};
}

void ParticleSystem::adopt_buffers(Buffers&& kept) {
  // Only the capacity comes across; nothing of the old life is read again.
  auto take = [](auto& mine, auto& theirs) {
    theirs.clear();
    mine.swap(theirs);
  };
  take(particles_, kept.particles);
  for (HitGroup& g : kept.hits) {
    g.object = Handle{};
    g.events.clear();
  }
  // The groups stay as spares (hit_count_ is 0), so that their event lists
  // keep their capacity too.
  hits_.swap(kept.hits);
  take(report_.events, kept.report);
  take(sweeps_, kept.sweeps);
  take(sweep_hits_, kept.sweep_hits);
  take(sweep_found_, kept.sweep_found);
  take(slot_origin_, kept.slot_origin);
}

std::size_t ParticleSystem::get_collision_events(const GameObject& other,
                                                 std::vector<ParticleCollisionEvent>& out) const {
  out.clear();
  for (std::size_t i = 0; i < hit_count_; ++i)
    if (hits_[i].object == other.handle()) out = hits_[i].events;
  return out.size();
}

}  // namespace engine
