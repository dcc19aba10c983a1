/*
 * Turns the virtual fire buttons into shots and, while aiming, keeps camera, body, upper body and
 * crosshair in line. Each frame samples the held button for the fixed step, which spawns the
 * bullets, and turns the body and the pitch pivot; the late step then reads that pivot to pose the
 * upper body. The weapon slot is not stored but found by looking for the active weapon object, so
 * a weapon must be shown before its animator bool is set and hidden only after it is cleared.
 * Equipping therefore shows the weapon and copies its firing values before it switches modes.
 */
#include "game/player/PlayerController.h"

#include <algorithm>

#include "game/camera/ShakeObject.h"
#include "game/mission/WeaponStats.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "game/vehicles/PlaneController.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/mouse_look.h"
#include "platform/camera/smooth_follow.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit_codec.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/rect_transform.h"

ENGINE_REGISTER_COMPONENT(PlayerController);

using engine::GameObject;
using engine::Vec3;

namespace {

// Also bounds the searches through `weapons`, so a slot found by active_weapon is a valid index
// into the pose table even when the scene lists more objects.
constexpr int kWeaponSlots = 3;  // uzi, bazooka, machine gun
constexpr float kAimRayLength = 1000;

// Shakes of the main camera, as (power in world units, seconds).
constexpr float kSoundShakePower = 0.015f, kSoundShakeTime = 0.3f;
constexpr float kMissileShakePower = 0.05f, kMissileShakeTime = 0.2f;
constexpr float kBulletShakePower = 0.025f, kBulletShakeTime = 0.05f;

// Walking while aiming.
constexpr float kAimMoveSpeed = 0.75f;
// A playback rate, not a distance: ThirdPersonCharacter uses it during a move while horizontal
// input is taken, and goes back to 1 when there is no move.
constexpr float kAimAnimSpeed = 0.8f;

// Animator bools per weapon slot, and the upper body's yaw while aiming with
// it (a negative yaw: keep the stored `uperBodyRotation` yaw).
struct WeaponPose {
  const char* aim;
  const char* shoot;
  float yaw;
};
// The bazooka's -1 fails the `>= 0` test in on_late_update, so its yaw stays at the 2 degrees set
// on equipping, while the other two slots overwrite that with 16 and 92.
constexpr WeaponPose kWeaponPoses[kWeaponSlots] = {
    {"UziAim", "UziShoot", 16}, {"BazookaAim", "BazookaShoot", -1}, {"Aim", "Shoot", 92}};
// Equipping any slot resets the upper body's angles to this.
const Vec3 kEquippedUpperBody{0, 2, 0};

// An empty reference is skipped, so callers can pass scene fields that were left unset.
void set_active(const engine::Ref<GameObject>& o, bool active) {
  if (GameObject* g = o.get()) g->set_active(active);
}
// For a component reference the whole owning object is switched, not the component alone. A
// GameObject reference still picks the plain overload above, since a non-template function wins
// over an equally good template.
template <class C>
void set_active(const engine::Ref<C>& c, bool active) {
  if (C* component = c.get()) component->game_object().set_active(active);
}

// Puts the virtual button that an on-screen button feeds into its released
// state, so a finger still on it does not keep it held.
void release_virtual_button(engine::Engine& e, const engine::Ref<GameObject>& o) {
  GameObject* g = o.get();
  auto* button = g ? g->get_component<engine::VirtualButton>() : nullptr;
  if (button && !button->button_name.empty())
    e.service<engine::VirtualInput>().set_button_released(button->button_name);
}

}  // namespace

// Scene data sets the fields through these strings, odd spellings included, so a string has to
// stay as it is even if the member behind it is renamed.
void PlayerController::describe(engine::ClassBuilder<PlayerController>& c) {
  c.field("touchSmoothing", &PlayerController::touchSmoothing);
  c.field("lerpSmoothing", &PlayerController::lerpSmoothing);
  c.field("minOrbitY", &PlayerController::minOrbitY);
  c.field("maxOrbitY", &PlayerController::maxOrbitY);
  c.field("mainCam", &PlayerController::mainCam);
  c.field("touchPannal", &PlayerController::touchPannal);
  c.field("crossHair", &PlayerController::crossHair);
  c.field("gunMesh", &PlayerController::gunMesh);
  c.field("gunSpawnPoints", &PlayerController::gunSpawnPoints);
  c.field("Gangster_Car1", &PlayerController::Gangster_Car1);
  c.field("Gangster_Car2", &PlayerController::Gangster_Car2);
  c.field("new_spawnPoint", &PlayerController::new_spawnPoint);
  c.field("Weapon_Wheel", &PlayerController::Weapon_Wheel);
  c.field("Player_Bullet", &PlayerController::Player_Bullet);
  c.field("Select_Gun", &PlayerController::Select_Gun);
  c.field("fireButton", &PlayerController::fireButton);
  c.field("fireModeBtn", &PlayerController::fireModeBtn);
  c.field("missileButton", &PlayerController::missileButton);
  c.field("playerUperBody", &PlayerController::playerUperBody);
  c.field("playerUperArm", &PlayerController::playerUperArm);
  c.field("dumyUperRotation", &PlayerController::dumyUperRotation);
  c.field("camTargetObject", &PlayerController::camTargetObject);
  c.field("uperBodyRotation", &PlayerController::uperBodyRotation);
  c.field("uperArmRotation", &PlayerController::uperArmRotation);
  c.field("fireRate", &PlayerController::fireRate);
  c.field("fireRateSound", &PlayerController::fireRateSound);
  c.field("missileRate", &PlayerController::missileRate);
  c.field("robotBtn", &PlayerController::robotBtn);
  c.field("robotControlles", &PlayerController::robotControlles);
  c.field("planeControlles", &PlayerController::planeControlles);
  c.field("missile", &PlayerController::missile);
  c.field("camShakeBackSpeed", &PlayerController::camShakeBackSpeed);
  c.field("transformer", &PlayerController::transformer);
  c.field("disableControlles", &PlayerController::disableControlles);
  c.field("weapons", &PlayerController::weapons);
  c.field("overRideSprite", &PlayerController::overRideSprite);
  c.field("stompSound", &PlayerController::stompSound);
  c.field("stompObj", &PlayerController::stompObj);
  c.field("leftFootStep", &PlayerController::leftFootStep);
  c.field("rightFootStep", &PlayerController::rightFootStep);
  c.state("shootingMode", &PlayerController::shootingMode);
  c.field("groundShooting", &PlayerController::groundShooting);
  c.state("tpu", &PlayerController::tpu);
  c.state("tpc", &PlayerController::tpc);
  c.state("planeController", &PlayerController::planeController);
  c.state("rb", &PlayerController::rb);
  c.state("capsuleCollider", &PlayerController::capsuleCollider);
  c.state("anime", &PlayerController::anime);
  c.state("hit", &PlayerController::hit);
  c.state("layerMask", &PlayerController::layerMask);
  c.state("orbitX", &PlayerController::orbitX);
  c.state("orbitY", &PlayerController::orbitY);
  c.state("tempX", &PlayerController::tempX);
  c.state("tempY", &PlayerController::tempY);
  c.state("nextFireTime", &PlayerController::nextFireTime);
  c.state("nextFireTimeSound", &PlayerController::nextFireTimeSound);
  c.state("transforming", &PlayerController::transforming);
  c.state("myAudio", &PlayerController::myAudio);
  c.state("gun_fire_audio", &PlayerController::gun_fire_audio);
  c.state("currentGun", &PlayerController::currentGun);
  c.field("playerMask", &PlayerController::playerMask);
  c.field("planeMask", &PlayerController::planeMask);
  c.field("weaponSprites", &PlayerController::weaponSprites);

  c.op("GroundShootingMode", &PlayerController::GroundShootingMode);
  c.op("CheckFireInput", &PlayerController::CheckFireInput);
  c.op("CheckFireInput1", &PlayerController::CheckFireInput1);
  c.op("AimingPos", &PlayerController::AimingPos);
  c.op("NormalPos", &PlayerController::NormalPos);
  c.op("LeftFoot", &PlayerController::LeftFoot);
  c.op("RightFoot", &PlayerController::RightFoot);
  c.op("DisableWeapons", &PlayerController::DisableWeapons);
  c.op("DisableAllControlles", &PlayerController::DisableAllControlles);
  c.op("ShowInventory", &PlayerController::ShowInventory);
  c.op("CloseInventory", &PlayerController::CloseInventory);
  c.op("ActivateWeapon", &PlayerController::ActivateWeapon);
}

// ---- lifecycle -------------------------------------------------------------

void PlayerController::on_enabled() {
  transforming = false;
  // Runs on every enabling, so it also undoes an earlier DisableAllControlles on the same list.
  for (const auto& o : disableControlles) set_active(o, true);
}

// Looks up the sibling components once. One that is absent leaves its reference empty, which is
// why the users below test it before each call.
void PlayerController::on_start() {
  GameObject& self = game_object();
  tpu = self.get_component<ThirdPersonUserControl>();
  tpc = self.get_component<ThirdPersonCharacter>();
  planeController = self.get_component<PlaneController>();
  rb = self.get_component<engine::RigidBody>();
  capsuleCollider = self.get_component<engine::CapsuleCollider>();
  anime = self.get_component<engine::Animator>();
  myAudio = self.get_component<engine::AudioSource>();
  // Read only here: a value stored later changes the on-screen button and the `gunMesh` child only
  // after the next start.
  currentGun = engine().settings().get("CurrentGun");
}

// ---- firing ------------------------------------------------------------------

void PlayerController::shake(float power, float duration) {
  GameObject* cam = mainCam.get();
  // A camera without a ShakeObject just does not shake; the shot goes on.
  if (auto* shaker = cam ? cam->get_component<ShakeObject>() : nullptr)
    shaker->ShakeCamera(power, duration);
}

void PlayerController::play_shot() {
  if (engine::AudioSource* audio = myAudio.get()) audio->play_one_shot(gun_fire_audio);
}

// Every shot kicks the arms back: the figure's recoil layer plays on this
// trigger, over the held gun's aiming pose.
void PlayerController::kick() {
  if (engine::Animator* animator = anime.get()) animator->set_trigger("Recoil");
}

// The shot takes the muzzle's world position and rotation at this moment. Callers move their gate
// on even when the prefab or muzzle is empty and nothing is spawned.
void PlayerController::fire(const engine::Prefab& shot) {
  GameObject* muzzle = new_spawnPoint.get();
  if (!shot || !muzzle) return;
  engine().instantiate(shot, muzzle->transform().position(), muzzle->transform().rotation());
}

void PlayerController::on_update() {
  const engine::VirtualInput& input = engine().service<engine::VirtualInput>();
  const double now = engine().clock().time();

  // on_fixed_update works from this copy, so bullets follow the button as it was at the last
  // frame.
  groundShooting = input.button("FireBullets");

  // Sound, shake and recoil of held fire repeat at their own rate, apart from the bullets. With
  // 0.2, a sound at 10.0 s stores 10.2, and the next one comes once the clock is past 10.4.
  if (groundShooting && now > double(nextFireTimeSound) + fireRateSound) {
    nextFireTimeSound = static_cast<float>(now);
    shake(kSoundShakePower, kSoundShakeTime);
    play_shot();
    kick();
    nextFireTimeSound += fireRateSound;
  }

  // The press counts only on its own frame: one made while the gate is closed is dropped, not
  // queued, and the button has to be pressed again.
  if (input.button_down("FireMissile") && now > double(nextFireTime) + missileRate) {
    nextFireTime = static_cast<float>(now);
    shake(kMissileShakePower, kMissileShakeTime);
    play_shot();
    kick();
    fire(missile);
    nextFireTime += missileRate;
  }

  // Firing above works in both modes; from here on the camera and body are steered, which in
  // normal mode is left to the follow camera and the walking code.
  if (!shootingMode) return;
  GameObject* cam = mainCam.get();
  if (!cam) return;
  engine::Transform& view = cam->transform();

  // Pull the camera back to the shoulder after shakes.
  if (camTargetObject.size() > 1 && camTargetObject[1]) {
    // The share is of the distance still left, so the camera slows as it nears the anchor: at
    // speed 5 and a 0.02 s frame it covers a tenth of it. The cap at 1 keeps a long frame from
    // overshooting, and a speed of 0 leaves the camera where it is.
    const float share = std::min(1.0f, engine().clock().delta_time() * camShakeBackSpeed);
    view.set_position(
        engine::lerp(view.position(), camTargetObject[1]->transform().position(), share));
  }

  // The body faces where the camera looks; the pivot carries its pitch.
  const Vec3 look = view.euler_angles();
  // Only the yaw is passed on, so looking up or down does not tip the whole body.
  transform().set_rotation(engine::quat_from_euler(Vec3(0, look.y, 0)));
  if (GameObject* pivot = dumyUperRotation.get()) {
    const Vec3 own = pivot->transform().euler_angles();
    // The pivot keeps its own yaw and roll. on_late_update reads the pitch back from here, so this
    // has to be written earlier in the frame.
    pivot->transform().set_euler_angles(Vec3(look.x, own.y, own.z));
  }
}

void PlayerController::on_fixed_update() {
  // Missiles move the same base. With the default rates, a missile at 10 s stores 12, so a bullet
  // waits until the clock is past 17; a bullet at 17.5 then stores 22.5 and holds back the next
  // missile until after 24.5.
  if (groundShooting && engine().clock().time() > double(nextFireTime) + fireRate) {
    nextFireTime = static_cast<float>(engine().clock().time());
    shake(kBulletShakePower, kBulletShakeTime);
    // No sound or recoil here: for held fire both come from on_update at `fireRateSound`, so the
    // bullet rate can change without touching them.
    fire(Player_Bullet);
    nextFireTime += fireRate;
  }

  if (!shootingMode) return;
  GameObject* cam = mainCam.get();
  if (!cam) return;
  const engine::Transform& view = cam->transform();
  // Cast into a local, so that a miss leaves the last `hit` as it was.
  engine::RaycastHit found;
  // The ray starts at the camera, not the muzzle, so the crosshair marks what the view's centre
  // meets. Mask 513 is 1 + 512, that is bits 0 and 9.
  if (!engine().service<engine::PhysicsWorld>().raycast(view.position(), view.forward(),
                                                        kAimRayLength, &found,
                                                        static_cast<std::uint32_t>(layerMask)))
    return;  // nothing aimed at: the crosshair stays where it is
  hit = found;
  // Kept for tools only; what was hit may be gone before the next cast.
  hit.collider = nullptr;
  hit.transform = nullptr;
  hit.game_object = nullptr;
  hit.rigidbody = nullptr;

  GameObject* mark = crossHair.get();
  auto* rect = mark ? mark->get_component<engine::RectTransform>() : nullptr;
  engine::Camera* lens = cam->get_component<engine::Camera>();
  // The aiming object may carry no Camera of its own; the main camera then does the projection.
  if (!lens) lens = engine::Camera::main();
  if (!rect || !lens) return;
  // The world point is projected anew on each fixed step; the depth in z is dropped, as the
  // crosshair needs only a place on the screen.
  const Vec3 screen = lens->world_to_screen_point(found.point);
  rect->place_at_screen_point(engine::Vec2(screen.x, screen.y));
}

// ---- upper-body pose ---------------------------------------------------------

int PlayerController::active_weapon() const {
  // The lowest active slot wins if several are on. The second bound covers a scene list shorter
  // than three, and active_self asks for the weapon's own flag.
  for (int i = 0; i < kWeaponSlots && i < static_cast<int>(weapons.size()); ++i)
    if (weapons[i] && weapons[i]->active_self()) return i;
  return -1;
}

void PlayerController::on_late_update() {
  if (!shootingMode) return;
  GameObject* upper = playerUperBody.get();
  const int slot = active_weapon();
  // With no weapon out, the last stored angles are written again, so the upper body holds its pose
  // instead of following the animation.
  if (slot < 0) {
    if (upper) upper->transform().set_local_euler_angles(uperBodyRotation);
    return;
  }
  const float pitch = dumyUperRotation ? dumyUperRotation->transform().euler_angles().x : 0;
  const float yaw = kWeaponPoses[slot].yaw >= 0 ? kWeaponPoses[slot].yaw : uperBodyRotation.y;
  // Stored as well as applied: the yaw kept here is what a slot with a negative table yaw uses on
  // the next frame, and the roll passes through unchanged.
  uperBodyRotation = Vec3(pitch, yaw, uperBodyRotation.z);
  if (upper) upper->transform().set_local_euler_angles(uperBodyRotation);
}

// ---- animator bools ------------------------------------------------------------

void PlayerController::set_weapon_bool(bool aim, bool value) {
  // The bool's name depends on the slot, so this does nothing unless a weapon is active. Callers
  // must run it while the weapon they mean is still shown.
  const int slot = active_weapon();
  engine::Animator* animator = anime.get();
  if (slot < 0 || !animator) return;
  animator->set_bool(aim ? kWeaponPoses[slot].aim : kWeaponPoses[slot].shoot, value);
}

void PlayerController::CheckFireInput() {
  // Layer 1 stays at full weight afterwards; CheckFireInput1 clears only the shoot bool.
  if (engine::Animator* animator = anime.get()) animator->set_layer_weight(1, 1);
  set_weapon_bool(false, true);
}

void PlayerController::CheckFireInput1() {
  set_weapon_bool(false, false);
}

void PlayerController::AimingPos() {
  set_weapon_bool(true, true);
}

void PlayerController::NormalPos() {
  set_weapon_bool(true, false);
}

void PlayerController::DisableWeapons() {
  for (int i = 0; i < kWeaponSlots && i < static_cast<int>(weapons.size()); ++i)
    set_active(weapons[i], false);
}

// The counterpart of on_enabled, which shows the same objects again.
void PlayerController::DisableAllControlles() {
  for (const auto& o : disableControlles) set_active(o, false);
}

// ---- modes -------------------------------------------------------------------

void PlayerController::switch_cameras(bool aiming) {
  GameObject* cam = mainCam.get();
  if (!cam) return;
  // Aiming trades the ready-made smooth follow for the mouse look and back.
  // The game's own damped CameraSmoothFollow is the scene's to switch (and
  // the robot's): a camera that carries both keeps that one as it was.
  if (auto* follow = cam->get_component<engine::SmoothFollow>()) follow->set_enabled(!aiming);
  // StickFrame takes a live MouseLook on its view as the sign of aiming, so when its view is this
  // camera, this switch also decides whether a pushed stick keeps its heading.
  if (auto* look = cam->get_component<engine::MouseLook>()) look->set_enabled(aiming);
}

void PlayerController::GroundShootingMode() {
  if (shootingMode)
    leave_shooting_mode();
  else
    enter_shooting_mode();
}

void PlayerController::leave_shooting_mode() {
  shootingMode = false;
  // Entering does not touch this flag. While it is off, ThirdPersonCharacter scales root motion to
  // 0.7 and reverses it unless the "Vertical" axis is positive, so normal walking needs it on.
  if (ThirdPersonUserControl* control = tpu.get()) control->takeHorizontalInput = true;
  if (ThirdPersonCharacter* character = tpc.get()) {
    character->m_MoveSpeedMultiplier = 1;
    character->m_AnimSpeedMultiplier = 1;
  }
  switch_cameras(false);
  // Has to run before DisableWeapons: once no weapon is active, the slot is -1 and the aim bool
  // would stay set.
  NormalPos();
  set_active(touchPannal, false);
  set_active(crossHair, false);
  // Tests `currentGun` just as enter_shooting_mode does, so the button hidden is the one that was
  // shown.
  set_active(currentGun == 1 ? missileButton : fireButton, false);
  set_active(fireModeBtn, false);
  set_active(Select_Gun, true);
  DisableWeapons();
  if (engine::Button* button = fireModeBtn.get())
    if (auto* image = button->game_object().get_component<engine::Image>())
      image->override_sprite.clear();
  // A negative value would turn into a huge index when cast to size_t, so it is ruled out first.
  if (GameObject* guns = gunMesh.get(); guns && currentGun >= 0)
    if (GameObject* model = guns->child(static_cast<std::size_t>(currentGun)))
      model->set_active(false);
  // A finger still on the fire button must not keep firing in normal mode.
  release_virtual_button(engine(), fireButton);
  // Both buttons are released, whichever was on screen, since firing reads them in either mode.
  release_virtual_button(engine(), missileButton);
  // The crosshair and the pivot go back to zero, so the next aiming starts centred and level, not
  // from the last hit point and pitch.
  if (GameObject* mark = crossHair.get()) mark->transform().set_local_position(Vec3(0));
  if (GameObject* pivot = dumyUperRotation.get())
    pivot->transform().set_local_euler_angles(Vec3(0));
}

void PlayerController::enter_shooting_mode() {
  shootingMode = true;
  orbitX = transform().euler_angles().y;
  orbitY = 0;
  if (ThirdPersonCharacter* character = tpc.get()) {
    character->m_MoveSpeedMultiplier = kAimMoveSpeed;
    character->m_AnimSpeedMultiplier = kAimAnimSpeed;
  }
  switch_cameras(true);
  // Jumps straight to the shoulder in position and rotation. After that, on_update pulls back only
  // the position and leaves the rotation alone.
  if (GameObject* cam = mainCam.get(); cam && camTargetObject.size() > 1 && camTargetObject[1]) {
    const engine::Transform& anchor = camTargetObject[1]->transform();
    cam->transform().set_position_and_rotation(anchor.position(), anchor.rotation());
  }
  // Picks its bool from the active slot, so a weapon must already be shown; with none out, this
  // changes nothing.
  AimingPos();
  set_active(touchPannal, true);
  set_active(crossHair, true);
  set_active(currentGun == 1 ? missileButton : fireButton, true);
  set_active(fireModeBtn, true);
  if (engine::Button* button = fireModeBtn.get())
    if (auto* image = button->game_object().get_component<engine::Image>())
      image->override_sprite = overRideSprite;
  if (GameObject* guns = gunMesh.get(); guns && currentGun >= 0)
    if (GameObject* model = guns->child(static_cast<std::size_t>(currentGun)))
      model->set_active(true);
}

// ---- weapon wheel ------------------------------------------------------------

void PlayerController::ShowInventory() {
  // Ownership is read from the store on each opening, so a weapon gained since then can be chosen
  // the next time the wheel is shown.
  set_active(Weapon_Wheel, true);
  engine::SettingsStore& store = engine().settings();
  for (std::size_t i = 0; i < weaponSprites.size(); ++i) {
    GameObject* slot = weaponSprites[i].get();
    auto* button = slot ? slot->get_component<engine::Button>() : nullptr;
    // Only a slot bought (or picked up) exactly once counts as owned.
    if (button) button->interactable = store.get("Weapon" + std::to_string(i)) == 1;
  }
}

// Only hides the wheel; the mode, the equipped weapon and the time scale stay as they are.
void PlayerController::CloseInventory() {
  set_active(Weapon_Wheel, false);
}

void PlayerController::ActivateWeapon(int weaponIndex) {
  // The range is tested before the list is indexed. An unknown slot is logged and the rest still
  // runs: the weapons are hidden, the wheel closes and the mode is switched, with the earlier
  // projectile, rate, sound and muzzle kept.
  const bool known =
      weaponIndex >= 0 && weaponIndex < static_cast<int>(weapons.size()) && weapons[weaponIndex];
  if (!known)
    engine::Log::warning("PlayerController.ActivateWeapon: no weapon object for slot " +
                         std::to_string(weaponIndex) + " on \"" + game_object().path() + "\"");
  GameObject* weapon = known ? weapons[weaponIndex].get() : nullptr;

  // Stays hidden while aiming; leave_shooting_mode shows it again.
  set_active(Select_Gun, false);
  DisableWeapons();
  CheckFireInput();  // raises the upper-body layer; no weapon is shown yet
  if (weapon) {
    weapon->set_active(true);
    // A weapon without WeaponStats keeps the sound, projectile and rate of the one before.
    if (auto* stats = weapon->get_component<WeaponStats>()) {
      gun_fire_audio = stats->gun_fire_sound;
      Player_Bullet = stats->Player_Bullet;
      fireRate = stats->fireRate;
    }
  }
  if (weaponIndex >= 0 && weaponIndex < kWeaponSlots) uperBodyRotation = kEquippedUpperBody;
  // The weapon's first child serves as the muzzle, so the order of its children in the scene
  // matters.
  if (weapon) new_spawnPoint = weapon->child(0);
  set_active(Weapon_Wheel, false);
  // Comes after the weapon is shown, because entering sets the aim bool through the active slot.
  GroundShootingMode();
  // The shot gates run on the scaled clock, so a scale of 1 lets them pass at their normal pace
  // again.
  engine::Time::set_time_scale(1);
}
