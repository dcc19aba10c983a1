#pragma once
// On the soldier's body: touching a car or the plane switches the player into
// it, and completes the current objective when that objective's object is
// named "EnterCar" (car) or "Fly" (plane). The switch happens on every touch,
// whatever the objective.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class EnterVehicle : public engine::Component {
 public:
  void on_trigger_enter(engine::Collider& other) override;

  static void describe(engine::ClassBuilder<EnterVehicle>&) {}
};
