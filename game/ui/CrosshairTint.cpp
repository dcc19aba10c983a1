/*
 * Picks the active crosshair in the late update, casts a ray through its centre and recolours it
 * by what the ray meets. The answer is kept in onEnemy, worked out afresh each frame, and IsEnemy
 * decides it from tags alone.
 */
#include "game/ui/CrosshairTint.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

ENGINE_REGISTER_COMPONENT(CrosshairTint);

void CrosshairTint::describe(engine::ClassBuilder<CrosshairTint>& c) {
  c.field("crosshairs", &CrosshairTint::crosshairs);
  c.field("layerMask", &CrosshairTint::layerMask);
  c.field("range", &CrosshairTint::range);
  c.field("enemyColor", &CrosshairTint::enemyColor);
  c.field("normalColor", &CrosshairTint::normalColor);
  c.state("onEnemy", &CrosshairTint::onEnemy);
}

bool CrosshairTint::IsEnemy(const engine::GameObject* o) {
  // The ray may meet an untagged child of a tagged object, so the walk climbs through the parents
  // to the root. A null object gives false.
  for (; o; o = o->parent())
    if (o->compare_tag("Enemy") || o->compare_tag("car")) return true;
  return false;
}

namespace {
void tint(engine::GameObject& o, const engine::Vec4& color) {
  // The drawn crosshair, or its strokes where it is made of them; a bare
  // frame round the strokes stays as the scene draws it.
  if (auto* image = o.get_component<engine::Image>(); image && !image->sprite.empty())
    image->color = color;
  for (engine::GameObject* stroke : o.children())
    if (auto* image = stroke->get_component<engine::Image>()) image->color = color;
}
}  // namespace

void CrosshairTint::on_late_update() {
  engine::GameObject* shown = nullptr;
  // There is no early exit: if several crosshairs are active, the last in the list is used.
  for (const auto& c : crosshairs)
    if (engine::GameObject* o = c.get(); o && o->active_in_hierarchy()) shown = o;
  // Cleared before the return below, so on_enemy() is false while no crosshair is shown.
  onEnemy = false;
  if (!shown) return;
  const engine::Camera* camera = engine::Camera::main();
  const auto* rect = shown->get_component<engine::RectTransform>();
  if (camera && rect) {
    const engine::Ray ray = camera->screen_point_to_ray(rect->screen_rect().center());
    engine::RaycastHit hit;
    if (engine().service<engine::PhysicsWorld>().raycast(ray.origin, ray.direction, range, &hit,
                                                         static_cast<std::uint32_t>(layerMask)))
      onEnemy = IsEnemy(hit.game_object);
  }
  // Also reached without a camera, a rect or a hit, which brings the normal colour back.
  tint(*shown, onEnemy ? enemyColor : normalColor);
}
