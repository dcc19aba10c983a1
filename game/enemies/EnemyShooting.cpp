/*
 * Each frame copies the player into the target, tests the squared distance and either stands down
 * or turns, tries a shot and raises the animator flag. The shot spacing lives in StartShooting, so
 * that method can be called every frame. callOnce links the two branches: it is armed out of range
 * and spent on the first frame back in range. Damage comes in separately through ReduceEnemyHealth
 * and leads to EnemyDeath once.
 */
#include "game/enemies/EnemyShooting.h"

#include <glm/gtx/norm.hpp>

#include "game/enemies/EnemyDeath.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/shortest_number.h"

ENGINE_REGISTER_COMPONENT(EnemyShooting);

void EnemyShooting::describe(engine::ClassBuilder<EnemyShooting>& c) {
  c.state("target", &EnemyShooting::target);
  c.field("player", &EnemyShooting::player);
  c.field("bullet", &EnemyShooting::bullet);
  c.field("spawn_Point", &EnemyShooting::spawn_Point);
  c.state("anime", &EnemyShooting::anime);
  c.state("playerPos", &EnemyShooting::playerPos);
  c.field("fireRateSound", &EnemyShooting::fireRateSound);
  c.field("enemyHealth", &EnemyShooting::enemyHealth);
  c.field("fireRate", &EnemyShooting::fireRate);
  c.state("nextFireTime", &EnemyShooting::nextFireTime);
  c.field("maxRange", &EnemyShooting::maxRange);
  c.state("nextFireTimeSound", &EnemyShooting::nextFireTimeSound);
  c.state("target_inRange", &EnemyShooting::target_inRange);
  c.state("callOnce", &EnemyShooting::callOnce);
  c.state("audioSource", &EnemyShooting::audioSource);
  c.state("dead", &EnemyShooting::dead);
  c.op("ReduceEnemyHealth", &EnemyShooting::ReduceEnemyHealth);
  c.op("StartShooting", &EnemyShooting::StartShooting);
  c.op("StartAnimInRange", &EnemyShooting::StartAnimInRange);
}

void EnemyShooting::on_start() {
  anime = game_object().get_component<engine::Animator>();
  audioSource = game_object().get_component<engine::AudioSource>();
}

void EnemyShooting::on_update() {
  target = player;
  engine::GameObject* aim = target.get();
  if (aim) playerPos = aim->transform().position() - transform().position();
  // Without a player there is nobody in range.
  if (aim && glm::length2(playerPos) < maxRange) {
    target_inRange = true;
  } else {
    target_inRange = false;
    // Arms the flag again, so every return into range raises "IsinRange" anew.
    callOnce = true;
    if (engine::Animator* animator = anime.get()) animator->set_bool("IsinRange", false);
    return;
  }
  transform().look_at(aim->transform().position());
  StartShooting();
  if (callOnce) {
    // Has to be cleared before the call, because StartAnimInRange does nothing while callOnce is
    // set.
    callOnce = false;
    StartAnimInRange();
  }
}

void EnemyShooting::StartShooting() {
  const double now = engine::Time::time();
  // Strictly later than the stored time plus fireRate. With fireRate 2, a shot at 5 s stores 7,
  // and the next one needs a time past 9.
  if (!(now > static_cast<double>(nextFireTime) + fireRate)) return;
  nextFireTime = static_cast<float>(now);
  if (engine::GameObject* muzzle = spawn_Point.get(); muzzle && bullet)
    engine().instantiate(bullet, muzzle->transform().position(), muzzle->transform().rotation());
  nextFireTime += fireRate;
  // Sits outside the muzzle and bullet test, so the sound keeps the firing rhythm even when no
  // projectile can be made.
  if (engine::AudioSource* source = audioSource.get()) source->play();
}

void EnemyShooting::StartAnimInRange() {
  if (callOnce) return;
  if (engine::Animator* animator = anime.get()) animator->set_bool("IsinRange", true);
}

void EnemyShooting::ReduceEnemyHealth(float damage) {
  // The health before the hit, as the shortest text that reads back the same.
  engine::Log::info(engine::shortest_text(enemyHealth));

  enemyHealth -= damage;
  // Reaching exactly 0 counts as death. The dead flag stops further hits from repeating it, though
  // they are still logged and subtracted.
  if (enemyHealth > 0 || dead) return;
  dead = true;
  // The flag is already set here, so the death steps run once however many hits land before the
  // object goes.
  EnemyDeath::Begin(*this, anime.get(), 1.5f);
}
