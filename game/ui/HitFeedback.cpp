/*
 * Compares the health of the live enemies it finds with the values stored last frame and shows the
 * falls. The order in a frame matters: track() notes the enemies in seen, entries not in seen are
 * dropped, the marker is updated, the timers run down, and ShowBars() hands out the bars. tracked
 * lives across frames, while seen and the enemy lists are refilled each time.
 */
#include "game/ui/HitFeedback.h"

#include <algorithm>

#include "game/enemies/EnemyFireGrounded.h"
#include "game/enemies/EnemyShooting.h"
#include "game/vehicles/CarDamage.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

ENGINE_REGISTER_COMPONENT(HitFeedback);

void HitFeedback::describe(engine::ClassBuilder<HitFeedback>& c) {
  c.field("marker", &HitFeedback::marker);
  c.field("crosshairs", &HitFeedback::crosshairs);
  c.field("markerSeconds", &HitFeedback::markerSeconds);
  c.field("hitSound", &HitFeedback::hitSound);
  c.field("bars", &HitFeedback::bars);
  c.field("barSeconds", &HitFeedback::barSeconds);
  c.field("barHeight", &HitFeedback::barHeight);
  c.state("markerLeft", &HitFeedback::markerLeft);
  c.state("hits", &HitFeedback::hits);
}

HitFeedback::Tracked* HitFeedback::track(engine::GameObject& enemy, float health) {
  // Noted before the early return below; otherwise the clean-up would erase a new enemy in the
  // same frame and its later falls could not be seen.
  seen.push_back(&enemy);
  Tracked* t = nullptr;
  for (Tracked& k : tracked)
    if (k.enemy.get() == &enemy) t = &k;
  if (!t) {
    // The health at first sight becomes the bar's full mark, held to at least 1 so that ShowBars
    // does not divide by zero.
    tracked.push_back({engine::Ref<engine::GameObject>(&enemy), health, std::max(health, 1.0f), 0});
    return nullptr;  // first seen: nothing to compare with
  }
  if (health < t->health) {
    ++hits;
    markerLeft = markerSeconds;
    // A killing hit still counts and shows the marker, but leaves no bar.
    t->barLeft = health <= 0 ? 0 : barSeconds;
    if (auto* audio = game_object().get_component<engine::AudioSource>(); audio && hitSound)
      audio->play_one_shot(hitSound);
  }
  t->health = health;
  if (health <= 0) t->barLeft = 0;
  return t;
}

void HitFeedback::on_late_update() {
  seen.clear();
  engine().find_objects_of_type(soldiers_);
  for (EnemyFireGrounded* e : soldiers_)
    if (e->is_live()) track(e->game_object(), e->enemyHealth);
  engine().find_objects_of_type(shooters_);
  for (EnemyShooting* e : shooters_)
    if (e->is_live()) track(e->game_object(), e->enemyHealth);
  engine().find_objects_of_type(cars_);
  for (CarDamage* e : cars_)
    if (e->is_live()) track(e->game_object(), e->health);
  // Enemies gone (removed, or back in their template's pool) are forgotten.
  std::erase_if(tracked, [&](const Tracked& t) {
    // This matters for an object used again: a kept entry would set its new health against the old
    // health and the old full mark.
    return std::find(seen.begin(), seen.end(), t.enemy.get()) == seen.end();
  });

  const float dt = engine().clock().unscaled_delta_time();
  if (engine::GameObject* m = marker.get()) {
    // Read before the timer runs down, so a new hit shows its marker for a frame even when that
    // frame is longer than markerSeconds.
    const bool show = markerLeft > 0;
    if (m->active_self() != show) m->set_active(show);
    if (show) {
      // Over the crosshair shown now (it follows the aim on foot).
      for (const auto& c : crosshairs)
        if (engine::GameObject* o = c.get(); o && o->active_in_hierarchy())
          if (auto* from = o->get_component<engine::RectTransform>())
            if (auto* to = m->get_component<engine::RectTransform>())
              to->place_at_screen_point(from->screen_rect().center());
    }
  }
  markerLeft = std::max(0.0f, markerLeft - dt);
  for (Tracked& t : tracked) t.barLeft = std::max(0.0f, t.barLeft - dt);
  ShowBars();
}

void HitFeedback::ShowBars() {
  const engine::Camera* camera = engine::Camera::main();
  std::size_t used = 0;
  for (const Tracked& t : tracked) {
    // Enemies take bars in tracked order, and once the bars run out the rest go without. A bar is
    // not tied to one enemy, so its value and place are set again each frame.
    if (used >= bars.size()) break;
    engine::GameObject* enemy = t.enemy.get();
    if (!enemy || t.barLeft <= 0 || !camera) continue;
    const engine::Vec3 over = enemy->transform().position() + engine::Vec3(0, barHeight, 0);
    const engine::Vec3 at = camera->world_to_screen_point(over);
    if (at.z <= 0) continue;  // behind the camera
    engine::Slider* bar = bars[used].get();
    if (!bar) continue;
    ++used;
    if (!bar->game_object().active_self()) bar->game_object().set_active(true);
    // Health 30 of a full 120 is 0.25, so a slider running from 0 to 100 is set to 25.
    bar->set_value_without_notify(bar->min_value +
                                  (bar->max_value - bar->min_value) * (t.health / t.full));
    if (auto* rect = bar->game_object().get_component<engine::RectTransform>())
      rect->place_at_screen_point(engine::Vec2(at.x, at.y));
  }
  // Hides the bars not taken this frame, including those left by enemies that died or went behind
  // the camera.
  for (std::size_t i = used; i < bars.size(); ++i)
    if (engine::Slider* bar = bars[i].get(); bar && bar->game_object().active_self())
      bar->game_object().set_active(false);
}
