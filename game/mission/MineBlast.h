#pragma once
// What a mine shows when it goes off under the soldier: a burst (a copy of
// `blast`, gone after 2 s) where the mine lies, the mine itself gone from
// view (`hide`, its visible parts), and a jolt of the camera (`shake`, the
// main camera's ShakeObject). It sits beside the mine's DestroyPlayer, which
// does the killing; only the first soldier's touch sets it off.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

class ShakeObject;

class MineBlast : public engine::Component {
 public:
  engine::Prefab blast;
  std::vector<engine::Ref<engine::GameObject>> hide;
  engine::Ref<ShakeObject> shake;  // optional
  float shakePower = 0.4f;         // metres
  float shakeDuration = 0.5f;      // seconds

  void on_collision_enter(const engine::Collision& collision) override;

  static void describe(engine::ClassBuilder<MineBlast>& c);

 private:
  bool fired = false;
};
