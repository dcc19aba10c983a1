#pragma once
// The ground soldier. While the player is within range it faces him and runs
// one fixed animation cycle (run, shoot, reload, strafe, shoot again), firing
// a projectile at its muzzle while the animator shows the shooting pose. It
// dies once: the "Dead" trigger, its collider off, out of the objective's
// object tree, removed 5 s later, and the mission controller asked to
// re-check the objective.
//
// Range fields hold squared distances. All times are scaled game time.
// Sits on the soldier's object beside its Animator, collider and AudioSource.

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/time/routine.h"

namespace engine {
class AudioSource;
class Animator;
}  // namespace engine

class EnemyFireGrounded : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<EnemyFireGrounded>& c);

  void on_start() override;
  void on_update() override;

  // Applies damage; health may go below 0. The first time it reaches 0 the
  // soldier dies (once only).
  void ReduceEnemyHealth(float damage);
  // Enters the shooting pose; also run by name after a delay.
  void StartShooting();
  void StartAnimation();
  void StopAnimation();

  engine::Ref<engine::GameObject> player;  // the player's body (a transform)
  engine::Prefab bullet;                   // copied for every shot
  engine::Ref<engine::GameObject> bulletSpawnLocation;
  float fireRate = 0;       // seconds; shots come more than twice this apart
  float fireRateSound = 0;  // seconds between gun sounds while firing
  engine::ClipPtr gunSound;
  float maxRange = 0;  // squared distance; 300 after the first shot
  float enemyHealth = 20;
  engine::Prefab blast;  // shown on death when useBlastOnDeath is set
  bool useBlastOnDeath = false;
  bool lockToYaxis = true;  // turn about the vertical axis only

 private:
  engine::Routine Reload();
  engine::Routine Strafe();

  bool startFire = false;  // "Shoot" as it was at the start of the frame
  float nextFireTime = 0;
  float nextFireTimeSound = 0;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::Animator> anime;
  engine::Ref<engine::GameObject> target;
  engine::Vec3 playerPos{0};  // player minus soldier
  bool isInRange = false;
  bool dead = false;
  bool triggerAnime = true;  // the cycle starts once per soldier life
  bool enemy_fire = false;
  bool reload_once = false;  // the cycle reloads only once
};
