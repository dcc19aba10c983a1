#pragma once
// The plane model's moving parts: the propeller spins with the throttle and
// the control surfaces follow the stick, as the pilot's controls stand in
// the plane's controller on the same object. Sideways stick tilts the
// ailerons against each other (the right one up for a right turn) and swings
// the rudder; the vertical stick tilts the elevator. Parts left unset are
// skipped; without a plane controller the parts rest.
//
// Units: degrees and degrees per second. The propeller turns about its own
// forward axis; the surfaces about their own sideways (ailerons, elevator)
// or upright (rudder) axes, from the pose the scene gives them.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

class PlaneParts : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<PlaneParts>& c);

  void on_update() override;
  // The propeller's angle now, degrees within 0..360.
  float spin_degrees() const { return spin_; }

  engine::Ref<engine::GameObject> propeller;
  engine::Ref<engine::GameObject> leftAileron;
  engine::Ref<engine::GameObject> rightAileron;
  engine::Ref<engine::GameObject> elevator;
  engine::Ref<engine::GameObject> rudder;
  float idleSpin = 360;     // degrees per second at zero throttle, engine running
  float fullSpin = 2400;    // degrees per second at full throttle
  float surfaceAngle = 22;  // degrees at full stick
  float followSpeed = 6;    // per second: how fast the surfaces reach the stick

 private:
  struct Rest {
    engine::Quat rotation{1, 0, 0, 0};
    bool taken = false;
  };
  void turn(engine::GameObject* part, Rest& rest, const engine::Vec3& euler);

  float spin_ = 0;              // degrees, the propeller's angle
  float roll_ = 0, pitch_ = 0;  // the surfaces' share of full travel, -1..1
  Rest propeller_rest_, left_rest_, right_rest_, elevator_rest_, rudder_rest_;
};
