#pragma once
// Aiming and firing on a walking body: the soldier, and the robot the plane
// turns into (each with its own scene values).
//
// Two modes, switched only by GroundShootingMode. In normal mode the main
// camera's ready-made SmoothFollow trails the body, the weapons are put away
// and the weapon wheel's opener (`Select_Gun`) is shown. In shooting mode the
// MouseLook camera sits over the shoulder (`camTargetObject[1]`), the body faces
// the camera's yaw, the upper body is posed for the active weapon after the
// animation, the crosshair sits on what the camera's centre ray hits (layers
// 0 and 9), and the fire button (or, with stored "CurrentGun" 1, the missile
// button) is shown; walking goes on at 0.75 of the speed. A CameraSmoothFollow
// on the same camera is left as the scene (or the robot) set it.
//
// Firing reads the virtual buttons "FireBullets" (held) and "FireMissile"
// (pressed), whatever the mode. Three gates run on the scaled game clock:
// bullets on the fixed step, missiles and the shot sound on the frame. A gate
// opens when the clock is strictly past its time base plus its rate; it then
// sets the base to the clock and adds the rate once more, so shots of a kind
// are always more than twice the rate apart. Bullets and missiles share one
// base, so a shot of either delays the other.
//
// The weapon wheel (ShowInventory, CloseInventory, ActivateWeapon) offers the
// slots whose stored key "Weapon"+n is exactly 1; equipping copies the
// weapon's projectile, rate, sound and muzzle here and enters shooting mode.

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"
#include "platform/physics/collision.h"

namespace engine {
class Animator;
class AudioSource;
class Button;
class CapsuleCollider;
class RigidBody;
}  // namespace engine
class ThirdPersonUserControl;
class ThirdPersonCharacter;
class PlaneController;

class PlayerController : public engine::Component {
 public:
  // Fields, in the order the scene data declares them. Fields no operation
  // reads are kept so that scene files may set them.
  float touchSmoothing = 0.02f;
  float lerpSmoothing = 0.2f;
  float minOrbitY = -20;
  float maxOrbitY = 80;
  engine::Ref<engine::GameObject> mainCam;
  engine::Ref<engine::GameObject> touchPannal;  // the aim drag surface, shown while aiming
  engine::Ref<engine::GameObject> crossHair;    // shown while aiming
  engine::Ref<engine::GameObject> gunMesh;      // child `currentGun` shown while aiming
  std::vector<engine::Ref<engine::GameObject>> gunSpawnPoints;
  engine::Ref<engine::GameObject> Gangster_Car1;
  engine::Ref<engine::GameObject> Gangster_Car2;
  engine::Ref<engine::GameObject> new_spawnPoint;  // where shots start; the equipped muzzle
  engine::Ref<engine::GameObject> Weapon_Wheel;
  engine::Prefab Player_Bullet;  // copied for each bullet; the equipped weapon's
  engine::Ref<engine::Button> Select_Gun;
  engine::Ref<engine::GameObject> fireButton;     // on-screen "FireBullets"
  engine::Ref<engine::Button> fireModeBtn;        // leaves shooting mode
  engine::Ref<engine::GameObject> missileButton;  // on-screen "FireMissile"
  engine::Ref<engine::GameObject> playerUperBody;
  engine::Ref<engine::GameObject> playerUperArm;
  engine::Ref<engine::GameObject> dumyUperRotation;              // carries the camera's pitch
  std::vector<engine::Ref<engine::GameObject>> camTargetObject;  // [1]: over the shoulder
  engine::Vec3 uperBodyRotation{0};  // degrees: the upper body's local angles while aiming
  engine::Vec3 uperArmRotation{0};
  float fireRate = 5;          // seconds: bullet rate
  float fireRateSound = 0.2f;  // seconds: shot-sound rate while the fire button is held
  float missileRate = 2;       // seconds
  engine::Ref<engine::GameObject> robotBtn;
  engine::Ref<engine::GameObject> robotControlles;
  engine::Ref<engine::GameObject> planeControlles;
  engine::Prefab missile;       // copied for each missile
  float camShakeBackSpeed = 0;  // per second: share of the way back to the shoulder anchor
  engine::Ref<engine::GameObject> transformer;
  std::vector<engine::Ref<engine::GameObject>> disableControlles;  // shown when enabled
  std::vector<engine::Ref<engine::GameObject>> weapons;  // slots: uzi, bazooka, machine gun
  std::string overRideSprite;                            // the fire-mode button's look while aiming
  engine::ClipPtr stompSound;
  engine::Ref<engine::GameObject> stompObj;
  engine::ClipPtr leftFootStep;
  engine::ClipPtr rightFootStep;

 private:
  bool shootingMode = false;

 public:
  bool groundShooting = false;  // "FireBullets" is held (refreshed every frame)

 private:
  engine::Ref<ThirdPersonUserControl> tpu;
  engine::Ref<ThirdPersonCharacter> tpc;
  engine::Ref<PlaneController> planeController;
  engine::Ref<engine::RigidBody> rb;
  engine::Ref<engine::CapsuleCollider> capsuleCollider;
  engine::Ref<engine::Animator> anime;
  engine::RaycastHit hit;  // the last aiming hit (point, normal, distance)
  int layerMask = 513;     // layers 0 and 9
  float orbitX = 0;
  float orbitY = 0;
  float tempX = 0;
  float tempY = 0;
  float nextFireTime = 0;  // shared by bullets and missiles
  float nextFireTimeSound = 0;
  bool transforming = false;
  engine::Ref<engine::AudioSource> myAudio;
  engine::ClipPtr gun_fire_audio;  // the equipped weapon's shot
  int currentGun = 0;              // stored "CurrentGun", read at start

 public:
  int playerMask = 0;
  int planeMask = 0;
  std::vector<engine::Ref<engine::GameObject>> weaponSprites;  // the wheel's button per slot

  bool shooting_mode() const { return shootingMode; }

  // Operations (buttons, the wheel, animation events).
  void GroundShootingMode();
  void CheckFireInput();
  void CheckFireInput1();
  void AimingPos();
  void NormalPos();
  void LeftFoot() {}
  void RightFoot() {}
  void DisableWeapons();
  void DisableAllControlles();
  void ShowInventory();
  void CloseInventory();
  void ActivateWeapon(int weaponIndex);

  void on_enabled() override;
  void on_start() override;
  void on_update() override;
  void on_fixed_update() override;
  void on_late_update() override;

  static void describe(engine::ClassBuilder<PlayerController>& c);

 private:
  // The active weapon slot (0, 1, 2 in that order), or -1 for none.
  int active_weapon() const;
  void set_weapon_bool(bool aim, bool value);
  void shake(float power, float duration);
  void kick();
  void play_shot();
  void fire(const engine::Prefab& shot);
  void switch_cameras(bool aiming);
  void leave_shooting_mode();
  void enter_shooting_mode();
};
