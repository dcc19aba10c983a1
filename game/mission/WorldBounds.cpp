#include "game/mission/WorldBounds.h"

#include <algorithm>
#include <cmath>

#include "game/mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"

ENGINE_REGISTER_COMPONENT(WorldBounds);

using engine::Vec3;

void WorldBounds::describe(engine::ClassBuilder<WorldBounds>& c) {
  c.field("center", &WorldBounds::center);
  c.field("size", &WorldBounds::size);
  c.field("hardMargin", &WorldBounds::hardMargin);
  c.field("floor", &WorldBounds::floor);
  c.field("turnBackTime", &WorldBounds::turnBackTime);
  c.field("inset", &WorldBounds::inset);
  c.field("warning", &WorldBounds::warning);
  c.state("outsideTime", &WorldBounds::outsideTime);
  c.state("putBacks", &WorldBounds::putBacks);
}

bool WorldBounds::Contains(const Vec3& p) const {
  return std::abs(p.x - center.x) <= size.x * 0.5f && std::abs(p.z - center.z) <= size.z * 0.5f &&
         p.y >= floor && p.y <= center.y + size.y;
}

void WorldBounds::show_warning(bool shown) {
  if (engine::GameObject* w = warning.get(); w && w->active_self() != shown) w->set_active(shown);
}

void WorldBounds::on_disabled() {
  show_warning(false);
  outsideTime = 0;
}

void WorldBounds::PutBack(engine::GameObject& body) {
  const Vec3 p = body.transform().position();
  // Just inside the edge it crossed; an area narrower than twice the inset
  // puts it on the middle line.
  auto clamp_axis = [](float v, float middle, float half, float in) {
    const float reach = std::max(half - in, 0.0f);
    return std::clamp(v, middle - reach, middle + reach);
  };
  Vec3 back{clamp_axis(p.x, center.x, size.x * 0.5f, inset), p.y,
            clamp_axis(p.z, center.z, size.z * 0.5f, inset)};
  // Below the floor it has left the ground: back onto it.
  if (p.y < floor) back.y = center.y + 1;
  back.y = std::min(back.y, center.y + std::max(size.y - inset, 1.0f));

  // Level, facing the middle of the area (or on along its heading when it
  // is put back on the middle itself).
  Vec3 heading = center - back;
  heading.y = 0;
  if (glm::length(heading) < 0.01f) {
    heading = body.transform().forward();
    heading.y = 0;
  }
  if (glm::length(heading) < 0.01f) heading = Vec3(0, 0, 1);
  heading = glm::normalize(heading);
  body.transform().set_position_and_rotation(back, engine::look_rotation(heading, engine::kUp));

  if (auto* rb = body.get_component<engine::RigidBody>(); rb && !rb->is_kinematic()) {
    Vec3 v = rb->velocity();
    v.y = 0;
    rb->set_velocity(heading * glm::length(v));
    rb->set_angular_velocity(Vec3(0));
  }
  ++putBacks;
  outsideTime = 0;
  show_warning(false);
}

void WorldBounds::on_fixed_update() {
  GameManager* gm = GameManager::instance.get();
  engine::GameObject* body = gm ? gm->active_Player.get() : nullptr;
  if (!body || !body->active_in_hierarchy()) {
    show_warning(false);
    outsideTime = 0;
    return;
  }
  const Vec3 p = body->transform().position();
  if (Contains(p)) {
    outsideTime = 0;
    show_warning(false);
    return;
  }
  const bool lost = p.y < floor || std::abs(p.x - center.x) > size.x * 0.5f + hardMargin ||
                    std::abs(p.z - center.z) > size.z * 0.5f + hardMargin ||
                    p.y > center.y + size.y + hardMargin;
  outsideTime += engine().clock().fixed_delta_time();
  if (lost || outsideTime >= turnBackTime) {
    PutBack(*body);
    return;
  }
  // Once the level is over there is nothing to turn back for.
  show_warning(!gm->gameOver);
}
