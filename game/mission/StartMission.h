#pragma once
// A mission start zone: when the soldier walks in, the mission dialog opens
// with this zone's text. The zone stays armed; every entry opens it again.

#include <string>

#include "platform/core/component.h"
#include "platform/data/registry.h"

class StartMission : public engine::Component {
 public:
  std::string missionText;  // shown in the mission dialog
  int missionNumb = 0;      // passed on to the mission controller

  void on_trigger_enter(engine::Collider& other) override;

  static void describe(engine::ClassBuilder<StartMission>& c) {
    c.field("missionText", &StartMission::missionText);
    c.field("missionNumb", &StartMission::missionNumb);
  }
};
