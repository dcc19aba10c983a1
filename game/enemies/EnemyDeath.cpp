/*
 * Runs the shared death steps on every call; the once-only rule rests on the callers' own dead
 * flags.
 */
#include "game/enemies/EnemyDeath.h"

#include "game/mission/GameManager.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"

void EnemyDeath::Begin(engine::Component& enemy, engine::Animator* animator, float removal_delay) {
  engine::GameObject& body = enemy.game_object();
  if (animator) animator->set_trigger("Dead");
  if (auto* capsule = body.get_component<engine::CapsuleCollider>())
    capsule->set_enabled(false);
  else if (auto* box = body.get_component<engine::BoxCollider>())
    box->set_enabled(false);
  // Has to come before the objective check below: removal is delayed, so the body would otherwise
  // still be among the children counted.
  body.detach_from_parent();
  enemy.engine().destroy(body, removal_delay);
  if (GameManager* gm = GameManager::instance.get()) gm->UpdateSubObjective();
}
