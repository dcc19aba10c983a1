#pragma once
// HUD widgets that belong to the soldier on foot (the guns he carries):
// shown while he is the body played and hidden in the car, the plane and the
// robot, whose own panels have their buttons (the robot's 机枪 would
// otherwise show twice).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

class OnFootHud : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> widgets;

  void on_update() override;

  static void describe(engine::ClassBuilder<OnFootHud>& c);
};
