#pragma once
// The stationary shooter. While the player is within range it turns fully
// towards him, fires a projectile with a sound whenever the spacing allows
// and holds its animator's "IsinRange" raised. It dies once: the "Dead"
// trigger, its collider off, out of the objective's object tree, removed
// 1.5 s later, and the mission controller asked to re-check the objective.
// Until its object goes it keeps turning and firing.
//
// Range fields hold squared distances. All times are scaled game time.
// Sits on the shooter's object beside its Animator, collider and AudioSource
// (whose clip is the firing sound).

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

namespace engine {
class AudioSource;
class Animator;
}  // namespace engine

class EnemyShooting : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<EnemyShooting>& c);

  void on_start() override;
  void on_update() override;

  // Logs the health before the hit, then applies damage; health may go below
  // 0. The first time it reaches 0 the shooter dies (once only).
  void ReduceEnemyHealth(float damage);
  // Fires one shot if the spacing allows.
  void StartShooting();
  void StartAnimInRange();

  engine::Ref<engine::GameObject> target;  // faced; copied from player every frame
  engine::Ref<engine::GameObject> player;  // the player's body (a transform)
  engine::Prefab bullet;                   // copied for every shot
  engine::Ref<engine::GameObject> spawn_Point;
  engine::Ref<engine::Animator> anime;
  engine::Vec3 playerPos{0};  // player minus shooter
  float fireRateSound = 0;    // carried; the firing sound plays with every shot
  float enemyHealth = 20;
  float fireRate = 0;  // seconds; shots come more than twice this apart
  float nextFireTime = 0;
  float maxRange = 0;  // squared distance
  float nextFireTimeSound = 0;
  bool target_inRange = false;
  bool callOnce = true;  // armed while out of range
  engine::Ref<engine::AudioSource> audioSource;
  bool dead = false;
};
