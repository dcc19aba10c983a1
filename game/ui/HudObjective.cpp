/*
 * Late in each frame the current objective is resolved to one world point, a distance and a count
 * of enemies, and these feed both the text line and the on-screen pointer. on_late_update picks
 * the objective and the body to measure from, Target finds the point, Describe supplies the words,
 * and Place puts either the marker or the edge arrow on the screen. With no objective or no body,
 * the text is emptied and both pointers are hidden.
 */
#include "game/ui/HudObjective.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/mission/GameManager.h"
#include "game/ui/CrosshairTint.h"
#include "game/ui/UIManager1.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"

ENGINE_REGISTER_COMPONENT(HudObjective);

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

void HudObjective::describe(engine::ClassBuilder<HudObjective>& c) {
  c.field("text", &HudObjective::text);
  c.field("marker", &HudObjective::marker);
  c.field("markerDistance", &HudObjective::markerDistance);
  c.field("edgeArrow", &HudObjective::edgeArrow);
  c.field("names", &HudObjective::names);
  c.field("texts", &HudObjective::texts);
  c.field("markerHeight", &HudObjective::markerHeight);
  c.field("edgeMargin", &HudObjective::edgeMargin);
  c.field("topClear", &HudObjective::topClear);
}

std::string HudObjective::Describe(const GameObject& objective) const {
  // The two lists are parallel and the loop stops at the shorter one, so a name without a matching
  // text counts as unlisted. The first match wins.
  for (std::size_t i = 0; i < names.size() && i < texts.size(); ++i)
    if (names[i] == objective.name()) return texts[i];
  return {};
}

// Active enemies among the direct children take priority: the nearest one sets `where` and all of
// them are counted. Once none is left, the same object is treated as a place, so a cleared group
// still yields a point.
bool HudObjective::Target(GameObject& objective, const Vec3& from, Vec3& where, int& enemies_left) {
  enemies_left = 0;
  float best = std::numeric_limits<float>::max();
  for (GameObject* child : objective.children()) {
    if (!child->active_in_hierarchy() || !CrosshairTint::IsEnemy(child)) continue;
    ++enemies_left;
    // Nearness here includes height, unlike the distance shown in the line, which is horizontal.
    const float d = glm::distance(child->transform().position(), from);
    if (d < best) best = d, where = child->transform().position();
  }
  if (enemies_left > 0) return true;
  // A place: what finishes it (a key, a weapon, a parking bay) among its
  // parts, else its first part that can be touched, else the object itself.
  where = objective.transform().position();
  const GameObject* touch = nullptr;
  for (GameObject* child : objective.children()) {
    if (!child->active_in_hierarchy()) continue;
    if (child->compare_tag("Key") || child->compare_tag("Weapon") ||
        child->compare_tag("ParkingSpot")) {
      where = child->transform().position();
      // The first tagged child in child order ends the search, even if a collider was met earlier.
      return true;
    }
    if (!touch && child->get_component<engine::Collider>()) touch = child;
  }
  if (touch) where = touch->transform().position();
  return true;
}

namespace {
// Compares with the object's own flag first, so calling this every frame does not repeat
// set_active with the same value.
void show(const engine::Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get(); g && g->active_self() != on) g->set_active(on);
}
}  // namespace

void HudObjective::on_late_update() {
  GameManager* gm = GameManager::instance.get();
  GameObject* objective = nullptr;
  // Nothing is left to go to once the level is ending or an end panel shows.
  bool ended = gm && gm->gameOver;
  if (const UIManager1* ui = gm ? gm->UIRef.get() : nullptr)
    for (const GameObject* panel : {ui->gameWinDailog.get(), ui->gameLoseDailog.get()})
      if (panel && panel->active_in_hierarchy()) ended = true;
  // An index below 0 or past the end of the list leaves `objective` null, which leads to the
  // clearing branch below.
  if (gm && !ended && gm->current_Objective >= 0 &&
      gm->current_Objective < static_cast<int>(gm->objectives.size()))
    objective = gm->objectives[static_cast<std::size_t>(gm->current_Objective)].get();
  // While active_Player is empty, the distance is measured from `player`.
  const GameObject* body =
      gm ? (gm->active_Player ? gm->active_Player.get() : gm->player.get()) : nullptr;
  if (!objective || !body) {
    if (engine::Text* t = text.get(); t && !t->text.empty()) t->set_text("");
    show(marker, false);
    show(edgeArrow, false);
    return;
  }
  const Vec3 from = body->transform().position();
  Vec3 where;
  int left = 0;
  Target(*objective, from, where, left);
  // Height is left out: a target 3 along x, 4 along z and 10 up reads 5 m.
  const float metres = std::hypot(where.x - from.x, where.z - from.z);
  std::string line = Describe(*objective);
  // With words "X", 3 enemies left and 41.6 metres, the finished line is "X 剩 3 · 42 m". Each
  // separator is added only when something stands before it.
  if (left > 0) line += (line.empty() ? "" : " ") + std::string("剩 ") + std::to_string(left);
  const std::string distance = std::to_string(static_cast<int>(std::lround(metres))) + " m";
  line += (line.empty() ? "" : " · ") + distance;
  if (engine::Text* t = text.get(); t && t->text != line) t->set_text(line);
  if (engine::Text* d = markerDistance.get(); d && d->text != distance) d->set_text(distance);
  Place(where, metres);
}

void HudObjective::Place(const Vec3& where, float) {
  const engine::Camera* camera = engine::Camera::main();
  // Without a main camera both pointers keep the state they had.
  if (!camera) return;
  const engine::Screen& screen = engine().service<engine::Screen>();
  const Vec3 p = camera->world_to_screen_point(where + Vec3(0, markerHeight, 0));
  const Vec2 size = screen.size();
  // The depth test is needed because a point behind the camera can still project inside the
  // screen's bounds.
  const bool on_screen = p.z > 0 && p.x >= 0 && p.y >= 0 && p.x <= size.x && p.y <= size.y;
  show(marker, on_screen);
  show(edgeArrow, !on_screen);
  if (on_screen) {
    if (GameObject* m = marker.get())
      if (auto* rect = m->get_component<engine::RectTransform>()) {
        const float top = screen.safe_min().y + screen.safe_size().y;
        // Screen y grows upwards, so the limit is an upper bound. With the top at 1080, topClear
        // 180 and a scale of 0.5, the marker stays at or below 990.
        const float y = std::min(p.y, top - topClear * rect->scale_factor());
        rect->place_at_screen_point(Vec2(p.x, y));
      }
    return;
  }
  GameObject* a = edgeArrow.get();
  auto* rect = a ? a->get_component<engine::RectTransform>() : nullptr;
  if (!rect) return;
  // The way round to the objective from the screen's centre: behind the
  // camera the projected point mirrors, so it is turned back.
  const Vec2 centre = size * 0.5f;
  Vec2 dir = Vec2(p.x, p.y) - centre;
  if (p.z <= 0) dir = -dir;
  // A point projected onto the centre gives no direction, so the arrow then points straight down.
  if (glm::length(dir) < 1e-3f) dir = Vec2(0, -1);
  // Onto the rectangle inset from the safe area's edges.
  const float inset = edgeMargin * rect->scale_factor();
  const Vec2 lo = screen.safe_min() + Vec2(inset),
             hi = screen.safe_min() + screen.safe_size() - Vec2(inset);
  // The floor of 1 keeps the half extents positive when the margins are wider than the safe area;
  // a negative one would put the arrow on the opposite side.
  const Vec2 half = glm::max((hi - lo) * 0.5f, Vec2(1));
  const Vec2 mid = (lo + hi) * 0.5f;
  // The smaller ratio is the edge reached first. With half extents 900 by 480 and a direction of
  // (300, 100) the ratios are 3 and 4.8, so the arrow lands at (900, 300) from the middle, on the
  // right edge. The 1e-3 floors avoid dividing by zero.
  const float t = std::min(half.x / std::max(std::abs(dir.x), 1e-3f),
                           half.y / std::max(std::abs(dir.y), 1e-3f));
  rect->place_at_screen_point(mid + dir * t);
  // The arrow points up; turned to point out towards the objective.
  a->transform().set_local_euler_angles(Vec3(0, 0, std::atan2(-dir.x, dir.y) * 57.29578f));
}
