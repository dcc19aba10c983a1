/*
 * Each frame reads the animator's "Shoot" flag, measures the distance to the player, then turns,
 * fires and plays the gun sound. The animation cycle runs beside this through delayed calls and
 * routines, and it affects firing only by way of that flag. Counted from the first frame in range,
 * the cycle runs at 0 s, shoots at 1 s, reloads at 3 s, strafes at 4 s and shoots again at about 5
 * s. Damage arrives from outside through ReduceEnemyHealth, which hands over to EnemyDeath once.
 */
#include "game/enemies/EnemyFireGrounded.h"

#include <glm/gtx/norm.hpp>

#include "game/enemies/EnemyDeath.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

ENGINE_REGISTER_COMPONENT(EnemyFireGrounded);

using engine::Time::time;

void EnemyFireGrounded::describe(engine::ClassBuilder<EnemyFireGrounded>& c) {
  c.field("player", &EnemyFireGrounded::player);
  c.field("bullet", &EnemyFireGrounded::bullet);
  c.field("bulletSpawnLocation", &EnemyFireGrounded::bulletSpawnLocation);
  c.field("fireRate", &EnemyFireGrounded::fireRate);
  c.field("fireRateSound", &EnemyFireGrounded::fireRateSound);
  c.field("gunSound", &EnemyFireGrounded::gunSound);
  c.field("maxRange", &EnemyFireGrounded::maxRange);
  c.field("enemyHealth", &EnemyFireGrounded::enemyHealth);
  c.field("blast", &EnemyFireGrounded::blast);
  c.field("useBlastOnDeath", &EnemyFireGrounded::useBlastOnDeath);
  c.field("lockToYaxis", &EnemyFireGrounded::lockToYaxis);
  c.state("startFire", &EnemyFireGrounded::startFire);
  c.state("nextFireTime", &EnemyFireGrounded::nextFireTime);
  c.state("nextFireTimeSound", &EnemyFireGrounded::nextFireTimeSound);
  c.state("audioSource", &EnemyFireGrounded::audioSource);
  c.state("anime", &EnemyFireGrounded::anime);
  c.state("target", &EnemyFireGrounded::target);
  c.state("playerPos", &EnemyFireGrounded::playerPos);
  c.state("isInRange", &EnemyFireGrounded::isInRange);
  c.state("dead", &EnemyFireGrounded::dead);
  c.state("triggerAnime", &EnemyFireGrounded::triggerAnime);
  c.state("enemy_fire", &EnemyFireGrounded::enemy_fire);
  c.state("reload_once", &EnemyFireGrounded::reload_once);
  c.op("ReduceEnemyHealth", &EnemyFireGrounded::ReduceEnemyHealth);
  c.op("StartShooting", &EnemyFireGrounded::StartShooting);
  c.op("StartAnimation", &EnemyFireGrounded::StartAnimation);
  c.op("StopAnimation", &EnemyFireGrounded::StopAnimation);
}

void EnemyFireGrounded::on_start() {
  audioSource = game_object().get_component<engine::AudioSource>();
  anime = game_object().get_component<engine::Animator>();
}

void EnemyFireGrounded::on_update() {
  // The pose decides whether this frame may fire. A soldier without an
  // animator never takes the shooting pose.
  engine::Animator* animator = anime.get();
  if (animator && animator->get_bool("Shoot")) {
    engine::Log::info("A");
    startFire = true;
  } else {
    engine::Log::info("B");
    startFire = false;
  }

  target = player;
  engine::GameObject* aim = target.get();
  if (!aim) {
    // Nobody to fight: the same as a player out of range.
    isInRange = false;
    StopAnimation();
    return;
  }
  playerPos = aim->transform().position() - transform().position();
  // Compared without a square root: a maxRange of 300 reaches about 17.3 units. The test is
  // strict, so a maxRange of 0 never lets anyone in range.
  isInRange = glm::length2(playerPos) < maxRange;
  if (!isInRange) {
    StopAnimation();
    return;
  }
  // Placed after the range test, so during the 5 s before removal the body no longer turns or
  // fires, yet its range state is still kept up to date.
  if (dead) return;

  transform().look_at(aim->transform().position());
  // Facing the player first and then keeping only the yaw leaves the soldier upright when the
  // player is higher or lower.
  if (lockToYaxis) transform().set_euler_angles({0, transform().euler_angles().y, 0});

  const double now = time();
  // The rate counts twice, once in the stored time and once here. With fireRate 0.5, a shot at 10
  // s stores 10.5, and the next one needs a time past 11. The stored time starts at 0, so the
  // first shot needs a game time above fireRate.
  if (startFire && now > static_cast<double>(nextFireTime) + fireRate) {
    engine::Log::info("INN");
    nextFireTime = static_cast<float>(now);
    if (engine::GameObject* muzzle = bulletSpawnLocation.get(); muzzle && bullet)
      engine().instantiate(bullet, muzzle->transform().position(), muzzle->transform().rotation());
    // From the first shot on, this replaces the scene's range, whether that was shorter or longer.
    maxRange = 300;
    nextFireTime += fireRate;
  }

  if (now > static_cast<double>(nextFireTimeSound) + fireRateSound) {
    // The stamp moves on even when nothing is played, so the first sound of a burst can come up to
    // fireRateSound after the pose begins.
    nextFireTimeSound = static_cast<float>(now);
    // The gun is heard at its own spacing for as long as the soldier fires.
    if (engine::AudioSource* source = audioSource.get(); source && startFire && gunSound)
      source->play_one_shot(gunSound);
  }

  if (triggerAnime) {
    // Nothing sets this again, so leaving range and coming back does not replay the run.
    triggerAnime = false;
    StartAnimation();
  }
}

void EnemyFireGrounded::StartAnimation() {
  engine::Log::info("First");
  // Holds only until the next on_update, which reads the flag afresh from "Shoot".
  startFire = true;
  if (engine::Animator* animator = anime.get()) {
    animator->set_bool("Run", true);
    engine::Log::info("Run");
    // The run lasts one second before the shooting pose. Without an animator nothing is scheduled
    // and the cycle never begins.
    invoke("StartShooting", 1);
  }
}

void EnemyFireGrounded::StopAnimation() {
  startFire = false;
  if (engine::Animator* animator = anime.get()) {
    animator->set_bool("Run", false);
    animator->set_bool("Shoot", false);
    animator->set_bool("Reload", false);
    animator->set_bool("Strafe", false);
  }
}

void EnemyFireGrounded::StartShooting() {
  // Waiting steps of the cycle are dropped; a call already scheduled by name
  // still comes.
  stop_all_routines();
  if (engine::Animator* animator = anime.get()) {
    animator->set_bool("Strafe", false);
    animator->set_bool("Run", false);
    animator->set_bool("Shoot", true);
  }
  // The first pass goes on to reload after two seconds. The call that Strafe schedules finds
  // reload_once set and stays in the shooting pose.
  if (!reload_once) start_routine(Reload());
}

engine::Routine EnemyFireGrounded::Reload() {
  co_await engine::wait_seconds(2);
  // Set only after the wait: a StartShooting call during those two seconds drops this routine and
  // starts a new one, so the reload is put off and not lost.
  reload_once = true;
  if (engine::Animator* animator = anime.get()) {
    animator->set_bool("Shoot", false);
    animator->set_bool("Reload", true);
  }
  start_routine(Strafe());
}

engine::Routine EnemyFireGrounded::Strafe() {
  co_await engine::wait_seconds(1);
  if (engine::Animator* animator = anime.get()) {
    animator->set_bool("Reload", false);
    animator->set_bool("Strafe", true);
  }
  enemy_fire = false;
  // Leaves the strafe pose up for about a second; StartShooting clears it.
  invoke("StartShooting", 1.01f);
}

void EnemyFireGrounded::ReduceEnemyHealth(float damage) {
  enemyHealth -= damage;
  // Health of exactly 0 is death: 20 health less 20 damage ends here. Later hits still lower the
  // number but go no further.
  if (enemyHealth > 0 || dead) return;
  // Raised before the blast and the death steps, so a repeated hit cannot run them twice.
  dead = true;
  // The blast, when asked for, stands where he fell.
  if (useBlastOnDeath && blast) {
    // The blast is an object of its own and goes after 2 s, while the body stays for 5.
    if (engine::GameObject* burst =
            engine().instantiate(blast, transform().position(), transform().rotation()))
      engine().destroy(*burst, 2);
  }
  EnemyDeath::Begin(*this, anime.get(), 5);
}
