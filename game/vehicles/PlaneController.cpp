/*
 * Runs the flight in fixed steps: on_fixed_update aims along the camera's view and then calls
 * MUpdate for guns, steering and thrust, while on_update launches missiles. Both do nothing when
 * piloted() finds a kinematic body. RobotTransform raises `transforming`, which stops MUpdate, and
 * the delayed ActuallTransform swaps components, panels and cameras before disabling this one.
 * From then on SetRobotControlled switches the robot's parts, relying on `transforming` staying
 * set. on_enabled gathers the sibling components that the other methods use, so it has to come
 * first.
 */
#include "game/vehicles/PlaneController.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraSmoothFollow.h"
#include "game/player/BulletScript.h"
#include "game/player/PlayerController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/smooth_follow.h"
#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "platform/input/virtual_input.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit_codec.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

ENGINE_REGISTER_COMPONENT(PlaneController);

using engine::GameObject;
using engine::Vec3;

namespace {

constexpr float kAimRayLength = 1000;
// Stick values between 0 and this threshold, on either side, neither turn nor level the plane;
// levelling needs exactly 0.
constexpr float kTurnThreshold = 0.8f;
constexpr float kTransformSeconds = 1.2f;
constexpr float kRobotButtonDelay = 2;
// The robot's capsule: upright, its feet under the plane's centre.
constexpr int kCapsuleAxisY = 1;
constexpr float kRobotHeight = 1.6f;
const Vec3 kRobotCentre(0, -0.24f, 0);

// An empty reference is skipped, so callers need not check which scene objects are set.
void set_active(const engine::Ref<GameObject>& o, bool active) {
  if (GameObject* g = o.get()) g->set_active(active);
}

// Accepts null, so the result of get() or get_component() can be passed straight in.
template <class T>
void switch_component(T* component, bool enabled) {
  if (component) component->set_enabled(enabled);
}

// Puts the virtual button an on-screen button feeds into its released state.
void release_virtual_button(engine::Engine& e, const engine::Ref<GameObject>& o) {
  GameObject* g = o.get();
  auto* button = g ? g->get_component<engine::VirtualButton>() : nullptr;
  if (button && !button->button_name.empty())
    e.service<engine::VirtualInput>().set_button_released(button->button_name);
}

// Gives null for an index past the end as well as for an empty entry, so a plane with one gun or
// none needs no special case. The index must not be negative.
engine::ParticleSystem* gun(const std::vector<engine::Ref<engine::ParticleSystem>>& guns, int i) {
  return i < static_cast<int>(guns.size()) ? guns[i].get() : nullptr;
}

// Moves an angle towards 0 along the shorter arc by the share t (capped at 1).
float level_out(float angle, float t) {
  // From 350 degrees with t = 0.1 this moves 1 degree up towards 360, not 35 down towards 0. The
  // cap keeps a long step from overshooting level.
  return engine::lerp_angle(angle, 0, std::min(t, 1.0f));
}

}  // namespace

void PlaneController::describe(engine::ClassBuilder<PlaneController>& c) {
  c.field("planeBody", &PlaneController::planeBody);
  c.field("planeBtn", &PlaneController::planeBtn);
  c.field("robotBtn", &PlaneController::robotBtn);
  c.field("robotControlles", &PlaneController::robotControlles);
  c.field("planeControlles", &PlaneController::planeControlles);
  c.field("crossHair", &PlaneController::crossHair);
  c.field("mainCam", &PlaneController::mainCam);
  c.field("bullets", &PlaneController::bullets);
  c.field("fireRate", &PlaneController::fireRate);
  c.field("missileRate", &PlaneController::missileRate);
  c.field("rotationSpeedH", &PlaneController::rotationSpeedH);
  c.field("rotationSpeedV", &PlaneController::rotationSpeedV);
  c.field("moveSpeed", &PlaneController::moveSpeed);
  c.field("tiltBackSpeed", &PlaneController::tiltBackSpeed);
  c.field("tiltSpeedMesh", &PlaneController::tiltSpeedMesh);
  c.field("tiltBackSpeedMesh", &PlaneController::tiltBackSpeedMesh);
  c.field("missile", &PlaneController::missile);
  c.field("missileSpeedAdjustment", &PlaneController::missileSpeedAdjustment);
  c.field("planeSlider", &PlaneController::planeSlider);
  c.field("transformer", &PlaneController::transformer);
  c.field("disableControlles", &PlaneController::disableControlles);
  c.field("fireButton", &PlaneController::fireButton);
  c.field("missileButton", &PlaneController::missileButton);
  c.state("tpu", &PlaneController::tpu);
  c.state("tpc", &PlaneController::tpc);
  c.state("playerController", &PlaneController::playerController);
  c.state("anime", &PlaneController::anime);
  c.state("rb", &PlaneController::rb);
  c.state("capsuleCollider", &PlaneController::capsuleCollider);
  c.state("airShooting", &PlaneController::airShooting);
  c.state("hit", &PlaneController::hit);
  c.state("layerMask", &PlaneController::layerMask);
  c.state("h", &PlaneController::h);
  c.state("v", &PlaneController::v);
  c.state("forwardInput", &PlaneController::forwardInput);
  c.state("spawnedMissile", &PlaneController::spawnedMissile);
  c.state("nextFireTime", &PlaneController::nextFireTime);
  c.state("transforming", &PlaneController::transforming);
  c.state("myAudio", &PlaneController::myAudio);

  c.op("PlaneForward", &PlaneController::PlaneForward);
  c.op("RobotTransform", &PlaneController::RobotTransform);
  // RobotTransform and EnableRobotButton name their delayed methods to invoke by string, so
  // "ActuallTransform" and "Enable" have to stay the same in both places.
  c.op("ActuallTransform", &PlaneController::ActuallTransform);
  c.op("EnableRobotButton", &PlaneController::EnableRobotButton);
  c.op("Enable", &PlaneController::Enable);
  c.op("SetFireValue", &PlaneController::SetFireValue);
  c.op("EnableAllControlles", &PlaneController::EnableAllControlles);
  c.op("DisableAllControlles", &PlaneController::DisableAllControlles);
}

// ---- set-up ------------------------------------------------------------------

void PlaneController::on_enabled() {
  GameObject& self = game_object();
  tpu = self.get_component<ThirdPersonUserControl>();
  tpc = self.get_component<ThirdPersonCharacter>();
  playerController = self.get_component<PlayerController>();
  anime = self.get_component<engine::Animator>();
  rb = self.get_component<engine::RigidBody>();
  capsuleCollider = self.get_component<engine::CapsuleCollider>();
  myAudio = self.get_component<engine::AudioSource>();
  // Only the first two entries of `bullets` are used as guns, here and in the rest of the class.
  for (int i = 0; i < 2; ++i)
    if (engine::ParticleSystem* g = gun(bullets, i)) g->emission().rate_over_time = fireRate;
  // IsRobot depends on this flag, so enabling the component again also ends the robot state for
  // anyone who asks.
  transforming = false;
  EnableAllControlles();
  SetFireValue();
}

void PlaneController::on_disabled() {
  // MUpdate returns early during the transformation and cannot stop guns that were firing when it
  // began; airShooting still being true here shows that case.
  if (!airShooting) return;
  airShooting = false;
  engine::ParticleSystem* gun0 = gun(bullets, 0);
  for (engine::ParticleSystem* g : {gun0, gun(bullets, 1)})
    if (g) g->stop();
  if (gun0)
    if (auto* sound = gun0->game_object().get_component<engine::AudioSource>()) sound->stop();
}

// Copies the stored gun level into the damage of the first gun's BulletScript; level 2, for
// example, gives 6. It runs on enable, so a level changed later takes effect only after another
// call.
void PlaneController::SetFireValue() {
  engine::ParticleSystem* g = gun(bullets, 0);
  auto* damage = g ? g->game_object().get_component<BulletScript>() : nullptr;
  if (!damage) return;
  switch (engine().settings().get("gunLevel")) {
    case 3:
      damage->damage = 8;
      break;
    case 2:
      damage->damage = 6;
      break;
    case 1:
      damage->damage = 5;
      break;
    default:
      break;  // the scene's damage stands
  }
}

// Undoes DisableAllControlles; on_enabled calls it so that the listed objects start out active.
void PlaneController::EnableAllControlles() {
  for (const auto& o : disableControlles) set_active(o, true);
}

void PlaneController::DisableAllControlles() {
  for (const auto& o : disableControlles) set_active(o, false);
}

// Only stores the throttle. MUpdate applies it at each fixed step until another call changes it,
// and a value of 0 or below gives no thrust.
void PlaneController::PlaneForward(float inputValue) {
  forwardInput = inputValue;
}

// A missing body counts as piloted: steering works on the transform alone, and the code that needs
// the body checks for it separately.
bool PlaneController::piloted() const {
  const engine::RigidBody* body = rb.get();
  return !body || !body->is_kinematic();
}

// ---- flight ------------------------------------------------------------------

float PlaneController::ClampAngle(float angle) {
  // Turns an angle in 0..360 into a signed pitch for the limit tests in MUpdate: 350 becomes -10
  // and 40 stays 40. The input's own sign is dropped first, so -10 would come out as 10.
  const float a = std::abs(angle);
  return a > 270 ? a - 360 : a;
}

void PlaneController::on_fixed_update() {
  if (!piloted()) return;
  if (GameObject* cam = mainCam.get()) {
    const engine::Transform& view = cam->transform();
    engine::RaycastHit found;
    // When nothing is hit within the ray's length, the crosshair and the guns are left as they
    // were.
    if (engine().service<engine::PhysicsWorld>().raycast(view.position(), view.forward(),
                                                         kAimRayLength, &found,
                                                         static_cast<std::uint32_t>(layerMask))) {
      hit = found;
      // Kept for tools only; what was hit may be gone before the next cast.
      hit.collider = nullptr;
      hit.transform = nullptr;
      hit.game_object = nullptr;
      hit.rigidbody = nullptr;
      GameObject* mark = crossHair.get();
      auto* rect = mark ? mark->get_component<engine::RectTransform>() : nullptr;
      auto* lens = cam->get_component<engine::Camera>();
      if (rect && lens) {
        const Vec3 screen = lens->world_to_screen_point(found.point);
        rect->place_at_screen_point(engine::Vec2(screen.x, screen.y));
      }
      // Missiles start with a gun's position and rotation, so turning the guns aims them as well.
      for (int i = 0; i < 2; ++i)
        if (engine::ParticleSystem* g = gun(bullets, i)) g->transform().look_at(found.point);
    }
  }
  // Called outside the camera block, so the plane still flies without a camera or a hit.
  MUpdate();
}

void PlaneController::MUpdate() {
  // From RobotTransform on, the stick, throttle and fire button no longer act, although the
  // component stays enabled until ActuallTransform.
  if (transforming) return;
  const engine::VirtualInput& input = engine().service<engine::VirtualInput>();
  const float dt = engine().clock().fixed_delta_time();

  // Guns.
  const bool held = input.button("FireBullets");
  engine::ParticleSystem* gun0 = gun(bullets, 0);
  engine::ParticleSystem* gun1 = gun(bullets, 1);
  auto* gun_sound = gun0 ? gun0->game_object().get_component<engine::AudioSource>() : nullptr;
  // airShooting holds the last state acted on, so play and stop are called once per change of the
  // button and not at every step.
  if (held && !airShooting) {
    airShooting = true;
    if (gun0) gun0->play();
    if (gun1) gun1->play();
    if (gun_sound) gun_sound->play();
  } else if (!held && airShooting) {
    airShooting = false;
    if (gun0) gun0->stop();
    if (gun1) gun1->stop();
    if (gun_sound) gun_sound->stop();
    for (engine::ParticleSystem* g : {gun0, gun1})
      if (g)
        if (GameObject* muzzle = g->game_object().child(0))
          muzzle->transform().set_local_position(Vec3(0));
  }

  engine::Transform& plane = transform();

  // Sideways: yaw the plane, roll its model (without limit while held).
  h = input.axis("Horizontal");
  GameObject* body = planeBody.get();
  if (h == 0) {
    if (body) {
      const float roll = body->transform().local_euler_angles().z;
      // With a speed of 5 and a step of 0.02 s the share is 0.1, so each step removes a tenth of
      // the roll that is left.
      body->transform().set_local_euler_angles(Vec3(0, 0, level_out(roll, dt * tiltBackSpeedMesh)));
    }
  } else if (h > kTurnThreshold || h < -kTurnThreshold) {
    const float side = h > 0 ? 1.0f : -1.0f;
    const Vec3 e = plane.euler_angles();
    // The yaw is added per fixed step without dt, so a different step length changes the turn
    // rate: 1 degree at 50 steps a second is 50 degrees a second. The zero drops the plane's own
    // roll, as banking is shown on the model alone.
    plane.set_euler_angles(Vec3(e.x, e.y + side * rotationSpeedH, 0));
    if (body) {
      const float roll = body->transform().local_euler_angles().z;
      // The roll runs against the yaw: holding right takes tiltSpeedMesh degrees off the model's z
      // angle at each step.
      body->transform().set_local_euler_angles(Vec3(0, 0, roll - side * tiltSpeedMesh));
    }
  }

  // Vertical: pitch within about ±50°, or level out with the stick centred.
  v = input.axis("Vertical");
  if (v == 0) {
    const Vec3 e = plane.local_euler_angles();
    const float share = dt * tiltBackSpeed;
    // Yaw is passed through unchanged, so levelling out keeps the heading.
    plane.set_local_euler_angles(Vec3(level_out(e.x, share), e.y, level_out(e.z, share)));
  } else if (v > kTurnThreshold) {
    const Vec3 e = plane.euler_angles();
    // The limit is tested before the step is added, so the pitch can end up to one step past it:
    // 49.5 passes and becomes 50.5 at a speed of 1.
    if (ClampAngle(e.x) < 50) plane.set_euler_angles(Vec3(e.x + rotationSpeedV, e.y, 0));
  } else if (v < -kTurnThreshold) {
    const Vec3 e = plane.euler_angles();
    // An angle of 311 reads as -49 and still steps to 310, which reads as -50 and ends the motion.
    if (ClampAngle(e.x) > -50) plane.set_euler_angles(Vec3(e.x - rotationSpeedV, e.y, 0));
  }

  // Thrust.
  if (forwardInput > 0)
    if (engine::RigidBody* r = rb.get())
      r->add_force(plane.forward() * moveSpeed * forwardInput * dt,
                   engine::ForceMode::Acceleration);
}

// ---- missiles ----------------------------------------------------------------

void PlaneController::on_update() {
  if (!piloted()) return;
  const engine::VirtualInput& input = engine().service<engine::VirtualInput>();
  const double now = engine().clock().time();
  // A shot at 10 s with a missileRate of 2 stores 12 in nextFireTime, and this test adds the rate
  // again, so the next shot needs a time above 14.
  if (!input.button_down("FireMissile") || !(now > double(nextFireTime) + missileRate)) return;
  nextFireTime = static_cast<float>(now);
  const engine::RigidBody* r = rb.get();
  const float speed = r ? glm::length(r->velocity()) : 0.0f;
  fire_missile(gun(bullets, 0), speed);
  fire_missile(gun(bullets, 1), speed);
  nextFireTime += missileRate;
}

// The impulse grows with the plane's speed: 40 units per second with an adjustment of 1 gives 40,
// and a plane at rest adds no push. An empty gun or missile prefab launches nothing.
void PlaneController::fire_missile(engine::ParticleSystem* from, float speed) {
  if (!from || !missile) return;
  const engine::Transform& at = from->transform();
  GameObject* shot = engine().instantiate(missile, at.position(), at.rotation());
  spawnedMissile = shot;
  if (!shot) return;
  if (auto* body = shot->get_component<engine::RigidBody>())
    body->add_force(shot->transform().forward() * speed * missileSpeedAdjustment,
                    engine::ForceMode::Impulse);
}

// ---- the robot ---------------------------------------------------------------

void PlaneController::RobotTransform() {
  if (transforming) return;
  // Set before the rest so that a second press during the delay cannot schedule another change.
  transforming = true;
  DisableAllControlles();
  set_active(fireButton, false);
  set_active(missileButton, false);
  // A button hidden while pressed may not report its own release, which would leave its virtual
  // button held for the robot.
  release_virtual_button(engine(), fireButton);
  release_virtual_button(engine(), missileButton);
  if (GameObject* model = game_object().child(1)) model->set_active(false);
  if (GameObject* effect = transformer.get()) {
    effect->set_active(true);
    if (auto* animator = effect->get_component<engine::Animator>()) animator->set_trigger("Rev");
  }
  if (engine::Slider* slider = planeSlider.get()) slider->set_value(0);
  if (engine::AudioSource* sound = myAudio.get()) sound->play();
  // The delay leaves the effect time to play; IsRobot stays false until it has passed.
  invoke("ActuallTransform", kTransformSeconds);
}

void PlaneController::ActuallTransform() {
  set_active(transformer, false);
  switch_component(tpc.get(), true);
  switch_component(tpu.get(), true);
  switch_component(playerController.get(), true);
  // Child 0 is the robot's model and child 1 the plane's, hidden by RobotTransform, so the order
  // of the children in the scene matters.
  if (GameObject* robot = game_object().child(0)) robot->set_active(true);
  switch_component(anime.get(), true);
  set_active(robotBtn, false);
  set_active(planeControlles, false);
  if (engine::RigidBody* r = rb.get()) {
    r->set_use_gravity(true);
    r->set_interpolate(true);
    // Upright for good, as the soldier's body is: the walk turns it, nothing
    // tips it over.
    r->set_freeze_rotation(true);
  }
  if (engine::CapsuleCollider* capsule = capsuleCollider.get()) {
    capsule->set_direction(kCapsuleAxisY);
    capsule->set_height(kRobotHeight);
    capsule->set_center(kRobotCentre);
  }
  set_active(robotControlles, true);
  if (PlayerController* pc = playerController.get()) set_active(pc->crossHair, false);
  if (GameObject* cam = mainCam.get()) {
    // The two follow scripts sit on the same camera, so one goes off as the other comes on and
    // they do not both move it.
    switch_component(cam->get_component<CameraSmoothFollow>(), false);
    switch_component(cam->get_component<engine::SmoothFollow>(), true);
  }
  const Vec3 e = transform().euler_angles();
  // Keeps the heading and drops pitch and roll: (30, 120, 10) becomes (0, 120, 0). With rotation
  // frozen above, physics would not right a tilted body later.
  transform().set_euler_angles(Vec3(0, e.y, 0));
  // Comes last because it ends the change: on_disabled silences guns still firing, and with
  // `transforming` left set IsRobot now returns true.
  set_enabled(false);
}

bool PlaneController::IsRobot() const {
  // ActuallTransform switches this controller off for good and leaves
  // `transforming` set; nothing else does both.
  return transforming && !enabled();
}

// Parking switches off only the scripts and the panel; the model, gravity and capsule stay as
// ActuallTransform set them.
void PlaneController::SetRobotControlled(bool controlled) {
  if (!IsRobot()) return;
  switch_component(tpu.get(), controlled);
  switch_component(tpc.get(), controlled);
  switch_component(playerController.get(), controlled);
  // The plane's panel is hidden here but not shown again when the robot is parked, as the body
  // does not turn back into a plane.
  if (controlled) set_active(planeControlles, false);
  set_active(robotControlles, controlled);
  if (!controlled)
    if (engine::Animator* animator = anime.get()) {
      // Stands still rather than walking on the spot.
      animator->set_float("Forward", 0);
      animator->set_float("Turn", 0);
    }
}

// Shows the robot button after a delay, by way of Enable.
void PlaneController::EnableRobotButton() {
  invoke("Enable", kRobotButtonDelay);
}

// Registered as an operation too, so the button can also be shown without the delay.
void PlaneController::Enable() {
  set_active(robotBtn, true);
}
