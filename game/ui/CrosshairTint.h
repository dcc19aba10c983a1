#pragma once
// The crosshair turns red while it lies over an enemy: each frame a ray from
// the main camera through the shown crosshair (on foot, in the plane, in the
// robot) is cast against the world, and a hit on an object tagged "Enemy"
// or "car" (or a part of one) tints the crosshair's strokes.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

class CrosshairTint : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> crosshairs;
  int layerMask = 513;  // what the aim ray meets (the soldier's own aim layers)
  float range = 400;    // metres
  engine::Vec4 enemyColor{0.86f, 0.20f, 0.17f, 1};
  engine::Vec4 normalColor{1, 1, 1, 0.9f};

  void on_late_update() override;

  // Whether `o` or an object above it is an enemy target.
  static bool IsEnemy(const engine::GameObject* o);
  bool on_enemy() const { return onEnemy; }

  static void describe(engine::ClassBuilder<CrosshairTint>& c);

 private:
  bool onEnemy = false;
};
