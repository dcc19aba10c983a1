#include "game/vehicles/PlaneParts.h"

#include <algorithm>
#include <cmath>

#include "game/vehicles/PlaneController.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"

ENGINE_REGISTER_COMPONENT(PlaneParts);

using engine::GameObject;
using engine::Vec3;

void PlaneParts::describe(engine::ClassBuilder<PlaneParts>& c) {
  c.field("propeller", &PlaneParts::propeller);
  c.field("leftAileron", &PlaneParts::leftAileron);
  c.field("rightAileron", &PlaneParts::rightAileron);
  c.field("elevator", &PlaneParts::elevator);
  c.field("rudder", &PlaneParts::rudder);
  c.field("idleSpin", &PlaneParts::idleSpin);
  c.field("fullSpin", &PlaneParts::fullSpin);
  c.field("surfaceAngle", &PlaneParts::surfaceAngle);
  c.field("followSpeed", &PlaneParts::followSpeed);
  c.state("spin", &PlaneParts::spin_);
}

void PlaneParts::turn(GameObject* part, Rest& rest, const Vec3& euler) {
  if (!part) return;
  if (!rest.taken) {
    rest.rotation = part->transform().local_rotation();
    rest.taken = true;
  }
  part->transform().set_local_rotation(rest.rotation * engine::quat_from_euler(euler));
}

void PlaneParts::on_update() {
  const float dt = engine().clock().delta_time();
  const PlaneController* plane = game_object().get_component<PlaneController>();
  // The controls of a plane that flies; a robot or a missing controller
  // leaves the parts at rest.
  const bool flying = plane && plane->enabled() && !plane->IsRobot();
  const float throttle = flying ? std::clamp(plane->throttle(), 0.0f, 1.0f) : 0.0f;
  const float h = flying ? std::clamp(plane->stick_horizontal(), -1.0f, 1.0f) : 0.0f;
  const float v = flying ? std::clamp(plane->stick_vertical(), -1.0f, 1.0f) : 0.0f;

  if (flying) spin_ = std::fmod(spin_ + (idleSpin + (fullSpin - idleSpin) * throttle) * dt, 360.0f);
  const float share = std::min(1.0f, dt * followSpeed);
  roll_ += (h - roll_) * share;
  pitch_ += (v - pitch_) * share;

  turn(propeller.get(), propeller_rest_, Vec3(0, 0, spin_));
  // A surface hangs behind its hinge, so its trailing edge rises for a
  // positive angle about its sideways axis: the left aileron down and the
  // right one up roll right; the rudder swings its edge to the turn's side.
  turn(leftAileron.get(), left_rest_, Vec3(-surfaceAngle * roll_, 0, 0));
  turn(rightAileron.get(), right_rest_, Vec3(surfaceAngle * roll_, 0, 0));
  turn(elevator.get(), elevator_rest_, Vec3(surfaceAngle * pitch_, 0, 0));
  turn(rudder.get(), rudder_rest_, Vec3(0, -surfaceAngle * roll_, 0));
}
