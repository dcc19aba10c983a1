#pragma once
// One level of the gameplay scene, on each child of the mission controller's
// level root: where the soldier starts, the objectives in play order, the
// cash paid for a win and the instructions typed out in the opening dialog.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

class LevelStats : public engine::Component {
 public:
  engine::Ref<engine::GameObject> playerStartingPos;  // position only is used
  // Objective objects inside the level's tree, in play order; at least one.
  std::vector<engine::Ref<engine::GameObject>> levelObjectives;
  int levelPoints = 0;  // cash for a win, also shown on the win panel
  float levelTime = 0;  // unused: every level gets the same countdown
  bool VehicleObjective = false;
  std::vector<engine::Ref<engine::GameObject>> levelScenes;
  std::vector<float> scenesLength;
  std::string missionInstructions;

  static void describe(engine::ClassBuilder<LevelStats>& c) {
    c.field("playerStartingPos", &LevelStats::playerStartingPos);
    c.field("levelObjectives", &LevelStats::levelObjectives);
    c.field("levelPoints", &LevelStats::levelPoints);
    c.field("levelTime", &LevelStats::levelTime);
    c.field("VehicleObjective", &LevelStats::VehicleObjective);
    c.field("levelScenes", &LevelStats::levelScenes);
    c.field("scenesLength", &LevelStats::scenesLength);
    c.field("missionInstructions", &LevelStats::missionInstructions);
  }
};
