/*
 * Hands the zone's number and text to the live mission controller; with no controller, entering
 * does nothing.
 */
#include "game/mission/StartMission.h"

#include "game/mission/GameManager.h"
#include "platform/physics/collider.h"

ENGINE_REGISTER_COMPONENT(StartMission);

void StartMission::on_trigger_enter(engine::Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  if (GameManager* gm = GameManager::instance.get())
    gm->ActiveMissionDailog(missionNumb, missionText);
}
