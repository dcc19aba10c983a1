#pragma once
// The level's intro, on the intro object that the interface controller
// shows for the intro's 10 s (`UIManager1.level_anim`): the level's number
// and name on screen, and the main camera flying along the route from the
// soldier's start to the first objective and back down behind him, where
// the follow camera takes over when the intro ends.
//
// The first play of a level shows it whole; once a level's intro has been
// shown, its `skipButton` (a tap anywhere, bound to UIManager1.SkipIntro)
// is offered. Which levels' intros were shown is kept in the player's
// settings under "Settings.IntroSeen", one bit per level (bit n: level
// index n), apart from the game's progress.
//
// The camera's follow components that were live are switched off for the
// flight and on again when the intro object is hidden. With no main camera
// live (the player already in the plane) only the title shows.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"
#include "platform/ui/graphic.h"

class LevelIntro : public engine::Component {
 public:
  static constexpr const char* kSeenKey = "Settings.IntroSeen";

  static void describe(engine::ClassBuilder<LevelIntro>& c);

  void on_enabled() override;
  void on_disabled() override;
  void on_late_update() override;

  engine::Ref<engine::Text> title;             // "第 4 关 · 清除哨兵"
  engine::Ref<engine::GameObject> skipButton;  // shown after the first play
  std::vector<std::string> levelNames;         // by level index
  float flightTime = 10;                       // seconds of the flight, scaled time
  float flightHeight = 14;                     // metres over the route
  float flightBack = 12;                       // metres behind the point looked at

 private:
  // Camera pose at share t (0..1) of the flight.
  void place_camera(float t);
  std::vector<engine::Ref<engine::Component>> paused;  // follow components switched off
  engine::Vec3 from{0};                                // the soldier's place at the start
  engine::Vec3 to{0};                                  // the first objective's place
  float elapsed = 0;
  bool flying = false;
  bool shown = false;  // enabled since the scene began: the intro was seen
};
