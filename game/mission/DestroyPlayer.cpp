/*
 * Turns a collision with the player's body into one ReducePlayerHealth call on the current
 * GameManager; without a manager the collision has no effect.
 */
#include "game/mission/DestroyPlayer.h"

#include "game/mission/GameManager.h"
#include "platform/core/game_object.h"
#include "platform/physics/collision.h"

ENGINE_REGISTER_COMPONENT(DestroyPlayer);

void DestroyPlayer::on_collision_enter(const engine::Collision& collision) {
  const engine::GameObject* other = collision.game_object;
  if (!other || !other->compare_tag("Player")) return;
  if (GameManager* gm = GameManager::instance.get()) gm->ReducePlayerHealth(1000);
}
