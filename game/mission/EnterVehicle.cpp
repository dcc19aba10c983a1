#include "game/mission/EnterVehicle.h"

#include "game/mission/GameManager.h"
#include "game/player/ThirdPersonUserControl.h"
#include "game/ui/UIManager1.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

ENGINE_REGISTER_COMPONENT(EnterVehicle);

namespace {

// The control switch belongs to the interface controller.
void activate_control(GameManager& gm, int controlNum) {
  if (UIManager1* ui = gm.UIRef.get()) ui->ActivateControl(controlNum);
}

// Moves the vehicle onto the current objective (position only) and completes
// the objective, when the objective's object carries `expected` as its name.
void complete_if_named(GameManager& gm, const char* expected, engine::GameObject* vehicle) {
  engine::GameObject* objective = gm.activeObjective.get();
  if (!objective || objective->name() != expected) return;
  const int i = gm.current_Objective;
  if (vehicle && i >= 0 && i < static_cast<int>(gm.objectives.size()) && gm.objectives[i])
    vehicle->transform().set_position(gm.objectives[i]->transform().position());
  gm.UpdateObjective();
}

}  // namespace

void EnterVehicle::describe(engine::ClassBuilder<EnterVehicle>& c) {
  c.state("vehicleLeft", &EnterVehicle::vehicleLeft);
}

void EnterVehicle::LeftVehicle(engine::GameObject& vehicle) {
  vehicleLeft = vehicle;
}

void EnterVehicle::on_fixed_update() {
  engine::GameObject* left = vehicleLeft.get();
  if (!left) return;
  // His stick comes back a moment after the exit; until then he has not
  // walked anywhere, whatever he falls through.
  const auto* control = game_object().get_component<ThirdPersonUserControl>();
  if (control && !(control->is_live() && control->takeHorizontalInput)) return;
  if (engine().service<engine::PhysicsWorld>().touching(game_object(), *left)) return;
  vehicleLeft.reset();
}

void EnterVehicle::on_trigger_enter(engine::Collider& other) {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const engine::GameObject& vehicle = other.game_object();
  if (engine::GameObject* left = vehicleLeft.get())
    if (&vehicle == left || vehicle.is_child_of(*left)) return;
  if (vehicle.compare_tag("Car")) {
    activate_control(*gm, 1);
    complete_if_named(*gm, "EnterCar", gm->player_car.get());
  } else if (vehicle.compare_tag("Plane")) {
    activate_control(*gm, 2);
    complete_if_named(*gm, "Fly", gm->player_plane.get());
  }
}
