#pragma once
// Leaves its scene for the main menu a fixed time after the scene starts,
// counted in scaled game time (it stands still while the game is paused).

#include "platform/core/component.h"
#include "platform/data/registry.h"

class StartNextScene : public engine::Component {
 public:
  int mNextScene = 1;
  float mPlaySceneInSeconds = 6;  // seconds of game time before the switch

  void on_start() override;

  static void describe(engine::ClassBuilder<StartNextScene>& c) {
    c.field("mNextScene", &StartNextScene::mNextScene);
    c.field("mPlaySceneInSeconds", &StartNextScene::mPlaySceneInSeconds);
  }
};
