#pragma once
// Flies the player's plane and turns it, once, into the walking robot.
//
// In the air it steers the plane from the plane's stick ("Horizontal" yaws
// and rolls the visible model, "Vertical" pitches, within about ±50°), pushes
// it forward by the throttle, fires its two particle guns while
// "FireBullets" is held and launches a missile from each gun on
// "FireMissile", and keeps the crosshair on whatever the plane's camera looks
// at. The robot button plays a 1.2 s transformation, after which the body is
// handed to the on-foot locomotion and PlayerController on the same object
// and this controller switches itself off for good.
//
// Who moves what: this controller owns the plane's orientation and forward
// thrust; the aeroplane flight controller beside it only adds drag, swings
// the path to the nose and damps spin.
//
// A parked plane (its body kinematic, as getting out leaves it) ignores the
// stick and the fire buttons: they belong to whoever is being controlled.
// The same holds for the robot: getting out parks it (SetRobotControlled),
// getting back in hands it the controls again.
//
// The flight step runs on the fixed step; missiles on the frame. Delays are in
// game time and stand still while the game is paused.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/physics/collision.h"

namespace engine {
class Animator;
class AudioSource;
class CapsuleCollider;
class ParticleSystem;
class RigidBody;
class Slider;
}  // namespace engine
class PlayerController;
class ThirdPersonCharacter;
class ThirdPersonUserControl;

class PlaneController : public engine::Component {
 public:
  // Fields, in the order the scene data declares them.
  engine::Ref<engine::GameObject> planeBody;  // the visible model, rolled while turning
  engine::Ref<engine::GameObject> planeBtn;   // carried; no plane form comes back
  engine::Ref<engine::GameObject> robotBtn;
  engine::Ref<engine::GameObject> robotControlles;
  engine::Ref<engine::GameObject> planeControlles;
  engine::Ref<engine::GameObject> crossHair;                 // has a rect transform
  engine::Ref<engine::GameObject> mainCam;                   // the plane's camera
  std::vector<engine::Ref<engine::ParticleSystem>> bullets;  // the two guns
  float fireRate = 5;                                        // particles per second per gun
  float missileRate = 2;                                     // seconds
  float rotationSpeedH = 1;                                  // degrees of yaw per step
  float rotationSpeedV = 1;                                  // degrees of pitch per step
  float moveSpeed = 500;                                     // thrust factor
  float tiltBackSpeed = 5;      // per second: pitch and roll back to level
  float tiltSpeedMesh = 5;      // degrees of model roll per step while turning
  float tiltBackSpeedMesh = 5;  // per second: model roll back to level
  engine::Prefab missile;
  float missileSpeedAdjustment = 1;
  engine::Ref<engine::Slider> planeSlider;      // the throttle
  engine::Ref<engine::GameObject> transformer;  // the effect; animator trigger "Rev"
  std::vector<engine::Ref<engine::GameObject>> disableControlles;
  engine::Ref<engine::GameObject> fireButton;     // on-screen "FireBullets"
  engine::Ref<engine::GameObject> missileButton;  // on-screen "FireMissile"

  void on_enabled() override;
  // Guns still firing (the fire button was held into the transformation)
  // fall silent: nothing else would ever stop them once this is off.
  void on_disabled() override;
  void on_update() override;
  void on_fixed_update() override;

  void PlaneForward(float inputValue);
  void RobotTransform();
  void ActuallTransform();
  void EnableRobotButton();
  void Enable();
  void SetFireValue();
  void EnableAllControlles();
  void DisableAllControlles();
  static float ClampAngle(float angle);
  void MUpdate();

  // True once the transformation has finished: this controller has switched
  // itself off and the robot's locomotion and PlayerController drive the body.
  bool IsRobot() const;
  // Hands the robot its controls (its locomotion, its PlayerController and
  // its panel) or takes them away, as the player gets in or out. While parked
  // it neither walks, turns nor fires from the soldier's stick and buttons,
  // which it shares with him. Does nothing before the robot exists.
  void SetRobotControlled(bool controlled);

  // The pilot's controls now, for the model's moving parts: the stick's
  // last sideways and vertical values (-1..1) and the throttle (0..1).
  float stick_horizontal() const { return h; }
  float stick_vertical() const { return v; }
  float throttle() const { return forwardInput; }

  static void describe(engine::ClassBuilder<PlaneController>& c);

 private:
  // Someone flies it: a plane frozen by a kinematic body stands parked.
  bool piloted() const;
  void fire_missile(engine::ParticleSystem* gun, float speed);

  engine::Ref<ThirdPersonUserControl> tpu;
  engine::Ref<ThirdPersonCharacter> tpc;
  engine::Ref<PlayerController> playerController;
  engine::Ref<engine::Animator> anime;
  engine::Ref<engine::RigidBody> rb;
  engine::Ref<engine::CapsuleCollider> capsuleCollider;
  bool airShooting = false;
  engine::RaycastHit hit;  // the last aiming hit
  int layerMask = 513;     // layers 0 and 9
  float h = 0;
  float v = 0;
  float forwardInput = 0;
  engine::Ref<engine::GameObject> spawnedMissile;
  float nextFireTime = 0;
  bool transforming = false;
  engine::Ref<engine::AudioSource> myAudio;  // the transformation sound
};
