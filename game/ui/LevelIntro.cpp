/*
 * Enabling the object writes the title, decides whether skipping is offered, and starts a camera
 * flight if there is a camera and a body to fly around. Late updates move the camera by elapsed
 * time through place_camera. Disabling puts it at the final pose, returns control to the follow
 * components held in `paused`, and records the level as seen. That last step happens even when no
 * flight ran.
 */
#include "game/ui/LevelIntro.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraSmoothFollow.h"
#include "game/mission/GameManager.h"
#include "game/mission/LevelStats.h"
#include "platform/camera/smooth_follow.h"
#include "platform/core/engine.h"
#include "platform/core/utf8.h"
#include "platform/data/settings_store.h"
#include "platform/vehicles/car_chase_camera.h"

ENGINE_REGISTER_COMPONENT(LevelIntro);

using engine::GameObject;
using engine::Vec3;

namespace {

// Eases in and out with zero slope at both ends. The clamp also holds the final pose when the
// flight's share runs past 1.
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The level's name: the scene's list, else the instructions' head (they
// open with the name, then a full-width colon).
std::string level_name(const std::vector<std::string>& names, int level, const LevelStats* stats) {
  if (level >= 0 && level < static_cast<int>(names.size()) && !names[level].empty())
    return names[level];
  if (!stats) return {};
  const std::string& text = stats->missionInstructions;
  const std::size_t colon = text.find("：");
  return colon == std::string::npos ? std::string() : text.substr(0, colon);
}

// Where the flight heads for an objective: the objective's place, or the
// furthest of its parts when it is a group laid out from where the soldier
// stands (a rally ring with its key).
Vec3 route_end(GameObject& objective, const Vec3& from) {
  // The objective's own position is the starting candidate, so an objective without children still
  // gives an end point. Inactive parts count too.
  Vec3 best = objective.transform().position();
  float best_distance = glm::length(best - from);
  for (std::size_t i = 0; i < objective.child_count(); ++i)
    if (const GameObject* part = objective.child(i)) {
      const Vec3 p = part->transform().position();
      if (const float d = glm::length(p - from); d > best_distance) {
        best = p;
        best_distance = d;
      }
    }
  return best;
}

}  // namespace

void LevelIntro::describe(engine::ClassBuilder<LevelIntro>& c) {
  c.field("title", &LevelIntro::title);
  c.field("skipButton", &LevelIntro::skipButton);
  c.field("levelNames", &LevelIntro::levelNames);
  c.field("flightTime", &LevelIntro::flightTime);
  c.field("flightHeight", &LevelIntro::flightHeight);
  c.field("flightBack", &LevelIntro::flightBack);
  c.state("from", &LevelIntro::from);
  c.state("to", &LevelIntro::to);
  c.state("elapsed", &LevelIntro::elapsed);
  c.state("flying", &LevelIntro::flying);
  c.state("shown", &LevelIntro::shown);
}

void LevelIntro::on_enabled() {
  // Set before the early return below, so a title shown without a flight still counts as seen.
  shown = true;
  GameManager* gm = GameManager::instance.get();
  const int level = gm ? gm->currentLevel : engine().settings().get("CurrentLevel");
  const LevelStats* stats = gm ? gm->level_Stats.get() : nullptr;

  if (engine::Text* text = title.get()) {
    std::string line = "第 " + std::to_string(level + 1) + " 关";
    if (const std::string name = level_name(levelNames, level, stats); !name.empty())
      line += " · " + name;
    text->set_text(line);
  }
  const int seen = engine().settings().get(kSeenKey);
  // One bit per level, for levels 0 to 30, which keeps the shift clear of the sign bit of a 32-bit
  // int. A stored 5 (binary 101) means levels 0 and 2 were seen.
  const bool played = level >= 0 && level < 31 && (seen >> level & 1) != 0;
  if (GameObject* skip = skipButton.get()) skip->set_active(played);

  elapsed = 0;
  flying = false;
  paused.clear();
  GameObject* cam = gm ? gm->mainCam.get() : nullptr;
  GameObject* body = gm ? gm->active_Player.get() : nullptr;
  if (!cam || !cam->active_in_hierarchy() || !body) return;
  from = body->transform().position();
  // Used when there is no first objective: the route then runs 30 units straight ahead of the
  // body.
  to = from + body->transform().forward() * 30.0f;
  if (stats && !stats->levelObjectives.empty())
    if (GameObject* first = stats->levelObjectives.front().get()) to = route_end(*first, from);
  for (engine::Component* follow :
       {static_cast<engine::Component*>(cam->get_component<engine::SmoothFollow>()),
        static_cast<engine::Component*>(cam->get_component<CameraSmoothFollow>()),
        static_cast<engine::Component*>(cam->get_component<engine::CarChaseCamera>())})
    if (follow && follow->is_live()) {
      // Only components that were live are switched off and remembered, so on_disabled does not
      // turn on one that was already off.
      follow->set_enabled(false);
      paused.emplace_back(follow);
    }
  flying = true;
  // Sets the opening pose at once instead of waiting for the next late update.
  place_camera(0);
}

void LevelIntro::on_late_update() {
  if (!flying) return;
  elapsed += engine().clock().delta_time();
  // A flight time of 0 or less goes straight to the end pose.
  place_camera(flightTime > 0 ? elapsed / flightTime : 1);
}

void LevelIntro::place_camera(float t) {
  GameManager* gm = GameManager::instance.get();
  GameObject* cam = gm ? gm->mainCam.get() : nullptr;
  GameObject* body = gm ? gm->active_Player.get() : nullptr;
  if (!cam || !body) return;
  // Out along the route high up for most of the time, then down behind the
  // body, where the follow camera would stand.
  const Vec3 up(0, 1, 0);
  Vec3 route = to - from;
  // The route's direction is taken on the ground plane, so a higher or lower objective does not
  // tilt the offset behind it.
  route.y = 0;
  const float length = std::hypot(route.x, route.z);
  // With start and end at the same spot on the plane there is no direction to normalise, so the
  // body's forward stands in.
  const Vec3 ahead = length > 1e-3f ? route / length : body->transform().forward();
  const Vec3 high_start = from - ahead * flightBack + up * flightHeight;
  const Vec3 high_end = to - ahead * flightBack + up * flightHeight;
  float distance = 6.5f, height = 3.2f;
  // The landing pose uses the follow camera's own distance and height, to keep the handover from
  // jumping; the defaults serve a camera without that component.
  if (const auto* follow = cam->get_component<engine::SmoothFollow>()) {
    distance = follow->distance;
    height = follow->height;
  }
  // Read anew on each call, so the descent ends behind the body even if it has moved since the
  // start.
  const Vec3 here = body->transform().position();
  const Vec3 behind = here - body->transform().forward() * distance + up * height;

  Vec3 position, look;
  constexpr float kOut = 0.7f;  // share of the flight spent going out
  if (t < kOut) {
    const float s = smooth(t / kOut);
    position = engine::lerp(high_start, high_end, s);
    // The gaze runs ahead of the camera: at t 0.35, s is 0.5, so the camera is halfway while it
    // looks 65% along the route. It reaches `to` before this leg ends, so the second leg begins
    // with the same position and gaze.
    look = engine::lerp(from, to, std::min(1.0f, s + 0.15f));
  } else {
    const float s = smooth((t - kOut) / (1 - kOut));
    position = engine::lerp(high_end, behind, s);
    look = engine::lerp(to, here, s);
  }
  cam->transform().set_position(position);
  cam->transform().look_at(look);
}

void LevelIntro::on_disabled() {
  // A flight cut short still ends in the final pose, set before the follow components are switched
  // on again.
  if (flying) place_camera(1);
  flying = false;
  for (const auto& follow : paused)
    if (engine::Component* c = follow.get()) c->set_enabled(true);
  paused.clear();
  if (!shown) return;
  GameManager* gm = GameManager::instance.get();
  const int level = gm ? gm->currentLevel : -1;
  // The same range as the test in on_enabled; outside it there is no bit to set.
  if (level < 0 || level >= 31) return;
  engine::SettingsStore& store = engine().settings();
  const int seen = store.get(kSeenKey);
  if (seen >> level & 1) return;
  // Adds this level's bit and keeps the others: 5 with level 1 becomes 7.
  store.set(kSeenKey, seen | (1 << level));
  store.save();
}
