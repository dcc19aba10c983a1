/*
 * Compares the player's health with last frame's and turns a fall into a flash and, if a source is
 * found, an arrow. on_late_update keeps the order: start the timers on a fall, store the health,
 * run the timers down, then draw the edges from the stronger of flash and low-health pulse.
 * FindSource and PlaceArrow run only on the frame of a fall, so the arrow keeps its place on the
 * screen until arrowLeft runs out.
 */
#include "game/ui/DamageFeedback.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/enemies/EnemyFireGrounded.h"
#include "game/enemies/EnemyShooting.h"
#include "game/enemies/MissileMover.h"
#include "game/enemies/MoverBullet.h"
#include "game/mission/GameManager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

ENGINE_REGISTER_COMPONENT(DamageFeedback);

void DamageFeedback::describe(engine::ClassBuilder<DamageFeedback>& c) {
  c.field("edges", &DamageFeedback::edges);
  c.field("arrow", &DamageFeedback::arrow);
  c.field("arrowRadius", &DamageFeedback::arrowRadius);
  c.field("flashSeconds", &DamageFeedback::flashSeconds);
  c.field("arrowSeconds", &DamageFeedback::arrowSeconds);
  c.field("lowHealth", &DamageFeedback::lowHealth);
  c.field("heartbeat", &DamageFeedback::heartbeat);
  c.field("heartbeatEvery", &DamageFeedback::heartbeatEvery);
  c.field("sourceRange", &DamageFeedback::sourceRange);
  c.state("lastHealth", &DamageFeedback::lastHealth);
  c.state("flashLeft", &DamageFeedback::flashLeft);
  c.state("arrowLeft", &DamageFeedback::arrowLeft);
  c.state("beatLeft", &DamageFeedback::beatLeft);
  c.state("pulse", &DamageFeedback::pulse);
  c.state("hurts", &DamageFeedback::hurts);
}

namespace {
using engine::Vec3;

float flat_distance(const Vec3& a, const Vec3& b) {
  // Height is left out, so a shot high above the player is near if it is close on the ground
  // plane.
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Changes best and best_d only for a closer live object, so calls that share the pair find the
// nearest across several types. Both stay untouched when nothing qualifies.
template <class T>
void nearest(engine::Engine& e, const Vec3& at, float range, Vec3& best, float& best_d) {
  for (T* c : e.find_objects_of_type<T>()) {
    if (!c->is_live() || !c->game_object().active_in_hierarchy()) continue;
    const Vec3 p = c->transform().position();
    const float d = flat_distance(p, at);
    if (d < range && d < best_d) best_d = d, best = p;
  }
}
}  // namespace

bool DamageFeedback::FindSource(const Vec3& at, Vec3& source) {
  float best = std::numeric_limits<float>::max();
  nearest<MoverBullet>(engine(), at, sourceRange, source, best);
  nearest<MissileMover>(engine(), at, sourceRange, source, best);
  // A shot within sourceRange wins even if an enemy stands nearer; enemies are searched, at any
  // distance, only when no such shot was found.
  if (best < std::numeric_limits<float>::max()) return true;
  const float anywhere = std::numeric_limits<float>::max();
  nearest<EnemyShooting>(engine(), at, anywhere, source, best);
  nearest<EnemyFireGrounded>(engine(), at, anywhere, source, best);
  return best < std::numeric_limits<float>::max();
}

void DamageFeedback::PlaceArrow(const Vec3& player, const Vec3& source) {
  engine::GameObject* a = arrow.get();
  const engine::Camera* camera = engine::Camera::main();
  if (!a || !camera) return;
  // The way to the source seen from above, against the camera's heading:
  // straight ahead is up on the screen, behind is down.
  const Vec3 fwd = camera->transform().forward(), right = camera->transform().right();
  const Vec3 to = source - player;
  const float ahead = to.x * fwd.x + to.z * fwd.z, side = to.x * right.x + to.z * right.z;
  // The angle is 0 straight ahead and grows clockwise. A source directly to the right has ahead 0
  // and side above 0, which gives 90 degrees: the arrow sits at (arrowRadius, 0) and is turned by
  // -90, because a positive z angle turns counterclockwise.
  const float angle = std::atan2(side, ahead);
  if (auto* rect = a->get_component<engine::RectTransform>())
    rect->set_anchored_position(engine::Vec2(std::sin(angle), std::cos(angle)) * arrowRadius);
  // The wedge points up; turned to point out along the ring.
  a->transform().set_local_euler_angles(engine::Vec3(0, 0, -angle * 57.29578f));
  a->set_active(true);
}

void DamageFeedback::on_late_update() {
  const GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const float health = gm->playerHealth;
  // Unscaled time lets the flash, arrow and pulse run at their normal pace when game time is
  // slowed or stopped.
  const float dt = engine().clock().unscaled_delta_time();
  // lastHealth starts at -1, so the first health read is only stored and does not count as a hit.
  if (lastHealth >= 0 && health < lastHealth) {
    ++hurts;
    flashLeft = flashSeconds;
    const engine::GameObject* body = gm->active_Player ? gm->active_Player.get() : gm->player.get();
    Vec3 source;
    if (body && FindSource(body->transform().position(), source)) {
      arrowLeft = arrowSeconds;
      PlaceArrow(body->transform().position(), source);
    }
  }
  lastHealth = health;
  flashLeft = std::max(0.0f, flashLeft - dt);
  arrowLeft = std::max(0.0f, arrowLeft - dt);
  if (engine::GameObject* a = arrow.get(); a && arrowLeft <= 0 && a->active_self())
    a->set_active(false);

  // Low health: a pulse at the edges and a heartbeat, while the level runs.
  const bool low = health > 0 && health < lowHealth && !gm->gameOver;
  float alpha = flashLeft > 0 ? 0.65f * flashLeft / flashSeconds : 0;
  if (low) {
    pulse += dt;
    // Swings between 0.05 and 0.45 once per heartbeatEvery seconds, so it never reaches zero and
    // the edges stay active while health is low. Taking the larger value keeps the pulse from
    // dimming a fresh flash.
    alpha = std::max(alpha, 0.25f + 0.2f * std::sin(pulse * 6.2831853f / heartbeatEvery));
    beatLeft -= dt;
    if (beatLeft <= 0) {
      beatLeft = heartbeatEvery;
      if (auto* audio = game_object().get_component<engine::AudioSource>(); audio && heartbeat)
        audio->play_one_shot(heartbeat);
    }
  } else {
    // Starting from zero makes the next spell of low health beat on its first frame and begin its
    // pulse near the middle brightness.
    pulse = 0;
    beatLeft = 0;
  }
  if (engine::GameObject* e = edges.get()) {
    const bool show = alpha > 0;
    if (e->active_self() != show) e->set_active(show);
    // The drawn edge, or its strips where it is made of them.
    if (auto* image = e->get_component<engine::Image>(); image && !image->sprite.empty())
      image->color.w = alpha;
    for (engine::GameObject* strip : e->children())
      if (auto* image = strip->get_component<engine::Image>()) image->color.w = alpha;
  }
}
