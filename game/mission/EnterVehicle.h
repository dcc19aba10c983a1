#pragma once
// On the soldier's body: touching a car or the plane switches the player into
// it, and completes the current objective when that objective's object is
// named "EnterCar" (car) or "Fly" (plane). The switch happens on every touch,
// whatever the objective.
//
// Getting out puts the soldier beside the vehicle, or drops him from a plane
// in flight, where he may touch it again at once. The vehicle he left does
// not take him back until he walks into it again: its touches are ignored
// until his own stick is back (the exit blocks it for a moment) and he is
// clear of it; the next touch after that gets him in.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

class EnterVehicle : public engine::Component {
 public:
  // The soldier has just got out of `vehicle` (the car's or the plane's body).
  void LeftVehicle(engine::GameObject& vehicle);

  void on_trigger_enter(engine::Collider& other) override;
  void on_fixed_update() override;

  static void describe(engine::ClassBuilder<EnterVehicle>& c);

 private:
  engine::Ref<engine::GameObject> vehicleLeft;  // ignored until he is clear of it
};
