/*
 * Runs one mission from setup to result. on_start picks the level from the store, places and
 * dresses the player, opens the current objective and sets the health; after that, other
 * components drive the mission through calls on the shared instance that on_created sets.
 * Completing the objectives schedules WinDelay and running out of health schedules LoseDelay; both
 * end in GameOver, which passes only the first result to the interface. active_Player is the body
 * in play and may be a plane, while player is the soldier himself, so the two are not
 * interchangeable.
 */
#include "game/mission/GameManager.h"

#include <string>

#include "game/mission/CamStats.h"
#include "game/mission/LevelStats.h"
#include "game/mission/Timer.h"
#include "game/player/PlayerController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "game/ui/UIManager1.h"
#include "game/vehicles/PlaneController.h"
#include "platform/anim/animator.h"
#include "platform/camera/smooth_follow.h"
#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/vehicles/aeroplane_controller.h"
#include "platform/vehicles/aeroplane_user_input.h"

ENGINE_REGISTER_COMPONENT(GameManager);

using engine::GameObject;

void GameManager::describe(engine::ClassBuilder<GameManager>& c) {
  c.field("mainCam", &GameManager::mainCam);
  c.field("planeCam", &GameManager::planeCam);
  c.field("player", &GameManager::player);
  c.field("playerHealth", &GameManager::playerHealth);
  c.field("playerHealthSlider", &GameManager::playerHealthSlider);
  c.field("disableControlles", &GameManager::disableControlles);
  c.field("missionDailog", &GameManager::missionDailog);
  c.field("missionText", &GameManager::missionText);
  c.field("timerObj", &GameManager::timerObj);
  c.field("missionStartPoints", &GameManager::missionStartPoints);
  c.field("blast", &GameManager::blast);
  c.field("disableFireControlles", &GameManager::disableFireControlles);
  c.field("disableShoot", &GameManager::disableShoot);
  c.field("Exit_Button", &GameManager::Exit_Button);
  c.field("player_plane", &GameManager::player_plane);
  c.field("player_car", &GameManager::player_car);
  c.field("gameOver", &GameManager::gameOver);
  c.field("TimerRef", &GameManager::TimerRef);
  c.field("UIRef", &GameManager::UIRef);
  c.field("currentMissionNumb", &GameManager::currentMissionNumb);
  c.field("currentLevel", &GameManager::currentLevel);
  c.field("current_Objective", &GameManager::current_Objective);
  c.field("Levels", &GameManager::Levels);
  c.field("activeLevel", &GameManager::activeLevel);
  // The once-only guards: printable, but a scene cannot preset them.
  c.state("deadOnce", &GameManager::deadOnce);
  c.state("callOnce", &GameManager::callOnce);
  c.state("callHealthOnce", &GameManager::callHealthOnce);
  c.field("m_target", &GameManager::m_target);
  c.field("Player_Clothes", &GameManager::Player_Clothes);
  c.field("active_Player", &GameManager::active_Player);
  c.field("objectives", &GameManager::objectives);
  c.field("level_Stats", &GameManager::level_Stats);
  c.field("weapons", &GameManager::weapons);
  c.field("activeObjective", &GameManager::activeObjective);
  c.field("throttle", &GameManager::throttle);

  // These names are more than labels: the invoke calls below pass "WinDelay", "LoseDelay" and
  // "CheckSubObjective" as strings, so renaming one means changing both places.
  c.op("UpdateObjective", &GameManager::UpdateObjective);
  c.op("UpdateSubObjective", &GameManager::UpdateSubObjective);
  c.op("ReducePlayerHealth", &GameManager::ReducePlayerHealth);
  c.op("DeActiveMissionDailog", &GameManager::DeActiveMissionDailog);
  c.op("GameOver", &GameManager::GameOver);
  c.op("DisablePlaneControls", &GameManager::DisablePlaneControls);
  c.op("ChangeActivePlayer", &GameManager::ChangeActivePlayer);
  // A button passes the new target as the object's path from the scene root.
  c.op("ChangeCamTarget", &GameManager::ChangeCamTargetByPath);
  c.op("WinDelay", &GameManager::WinDelay);
  c.op("LoseDelay", &GameManager::LoseDelay);
  c.op("CheckSubObjective", &GameManager::CheckSubObjective);
}

void GameManager::on_created() {
  instance = this;
  // Slot 0 is always owned; written before anything in the scene reads it.
  engine().settings().set("Weapon0", 1);
}

void GameManager::on_removed() {
  // Clears the pointer only if it still refers to this manager; if another has been created in the
  // meantime, its on_created has already taken the instance over and must keep it.
  if (instance.get() == this) instance.reset();
}

void GameManager::on_start() {
  engine::SettingsStore& store = engine().settings();
  TimerRef = game_object().get_component<Timer>();
  UIRef = game_object().get_component<UIManager1>();

  // The level: child `currentLevel` of the level root.
  currentLevel = store.get("CurrentLevel");
  // A missing level root or a negative stored number gives no level and ends in the error below,
  // without a child lookup.
  GameObject* level = Levels && currentLevel >= 0 ? Levels->child(currentLevel) : nullptr;
  LevelStats* stats = level ? level->get_component<LevelStats>() : nullptr;
  if (!stats) {
    // Stored progress names a level this scene does not have. Start nothing
    // rather than play with a half-made mission.
    engine::Log::error("GameManager: the scene has no level " + std::to_string(currentLevel) +
                       " with a LevelStats under its level root");
    // The two references above are already set, but the objective list has not been filled from a
    // level, and neither the player's position nor his health has been touched.
    return;
  }
  activeLevel = level;
  level->set_active(true);
  level_Stats = stats;
  objectives = stats->levelObjectives;
  // The starting index is a scene field, so a scene can begin a level at a later objective. Only
  // that one is switched on here; the others keep the state the scene gave them.
  if (current_Objective >= 0 && current_Objective < static_cast<int>(objectives.size())) {
    activeObjective = objectives[current_Objective];
    if (activeObjective) activeObjective->set_active(true);
  } else {
    engine::Log::error("GameManager: level " + std::to_string(currentLevel) + " has no objective " +
                       std::to_string(current_Objective));
  }
  if (timerObj) timerObj->set_active(true);

  // The player: placed at the level's start (position only) and dressed.
  active_Player = player;
  // Without a starting point the player stays where the scene placed him.
  if (player && stats->playerStartingPos)
    player->transform().set_position(stats->playerStartingPos->transform().position());
  for (std::size_t i = 0; i < Player_Clothes.size(); ++i)
    if (Player_Clothes[i])
      Player_Clothes[i]->set_active(store.get("Clothes" + std::to_string(i)) == 1);

  gameOver = false;
  // Has to come after active_Player is set, since it copies that reference into m_target.
  ChangeActivePlayer();

  // Health by the upgrade steps bought; 0 keeps the scene's health and bar.
  float health = -1;
  // Step 2, for example, gives health 85 on a bar whose maximum is 85. Any value outside 1 to 3
  // leaves health at -1, and the block below is skipped.
  switch (store.get("healthLevel")) {
    case 3:
      health = 100;
      break;
    case 2:
      health = 85;
      break;
    case 1:
      health = 65;
      break;
    default:
      break;
  }
  if (health > 0) {
    if (playerHealthSlider) {
      // The maximum moves with the health, so the bar starts full at each step instead of showing
      // 65 as part of 100.
      playerHealthSlider->max_value = health;
      playerHealthSlider->set_value(health);
    }
    playerHealth = health;
  }
}

void GameManager::ChangeActivePlayer() {
  m_target = active_Player;
}

// Closes the current objective and opens the next one. With three objectives, completing index 2
// raises the index to 3, which equals the size, so the win is scheduled. Later calls then stop at
// the range check, and the win is not scheduled a second time from here.
void GameManager::UpdateObjective() {
  // Past the last objective there is nothing left to complete.
  if (current_Objective < 0 || current_Objective >= static_cast<int>(objectives.size())) return;
  if (GameObject* done = objectives[current_Objective].get()) done->set_active(false);
  ++current_Objective;
  if (current_Objective < static_cast<int>(objectives.size())) {
    // Past the last objective this line is not reached, so activeObjective goes on referring to
    // the one just completed.
    activeObjective = objectives[current_Objective];
    if (activeObjective) activeObjective->set_active(true);
  } else {
    // Set at once, while the result itself is reported only after the delay.
    gameOver = true;
    invoke("WinDelay", 2);
  }
}

void GameManager::UpdateSubObjective() {
  // The children are counted when the delayed check runs, not now, so whatever is removed during
  // the delay is taken into account.
  invoke("CheckSubObjective", 3);
}

void GameManager::CheckSubObjective() {
  if (current_Objective < 0 || current_Objective >= static_cast<int>(objectives.size())) return;
  GameObject* objective = objectives[current_Objective].get();
  // Everything placed under the objective is gone: the level is won.
  if (objective && objective->child_count() == 0) invoke("WinDelay", 3);
}

// Takes damage from any source and decides whether it kills. From health 65, damage 1000 leaves
// -935, which starts the death sequence; a negative damage would add health, as the value is
// simply subtracted.
void GameManager::ReducePlayerHealth(float damage) {
  // Applied on every call, also after death; health is not clamped.
  playerHealth -= damage;
  if (playerHealthSlider) playerHealthSlider->set_value(playerHealth);

  // RunDeathSequence clears deadOnce, so later hits still lower the health but start no second
  // death.
  if (playerHealth <= 0 && deadOnce) RunDeathSequence();

  // The offer appears once per manager and only on a phone: at health 12, a hit of 5 leaves 7 and
  // opens it, and callHealthOnce blocks it from then on.
  if (engine().service<engine::AppSettings>().is_phone() && playerHealth < 10 && callHealthOnce) {
    callHealthOnce = false;
    if (UIRef) UIRef->ShowHealthPopUp();
  }
}

void GameManager::RunDeathSequence() {
  // Cleared before anything else, so damage arriving from the steps below could not start the
  // sequence again.
  deadOnce = false;
  gameOver = true;

  // Dying in the plane: it explodes and disappears.
  GameObject* body = active_Player.get();
  // The flight controller on the active body is what marks it as a plane; on foot or in a body
  // without one, this whole block is skipped.
  if (body && body->get_component<engine::AeroplaneController>()) {
    if (blast) {
      // The explosion takes the plane's position but this manager's rotation, and is destroyed
      // after a delay of 2. It is a separate object, so hiding the plane does not hide it.
      if (GameObject* boom =
              engine().instantiate(blast, body->transform().position(), transform().rotation()))
        engine().destroy(*boom, 2);
    }
    body->set_active(false);
  }

  // The soldier's body plays its death, whichever body is active; what it
  // lacks is skipped so that the loss below is always scheduled.
  if (GameObject* soldier = player.get()) {
    if (auto* animator = soldier->get_component<engine::Animator>()) {
      // Layer 1 is faded out first so that it cannot cover the death animation on the layers
      // below.
      animator->set_layer_weight(1, 0);
      animator->set_trigger("Death");
    }
    // Switching these off keeps the dying soldier from being steered during the delay before the
    // loss is reported. Each is looked up on its own, so a missing one does not keep the others
    // enabled.
    if (auto* c = soldier->get_component<ThirdPersonUserControl>()) c->set_enabled(false);
    if (auto* c = soldier->get_component<ThirdPersonCharacter>()) c->set_enabled(false);
    if (auto* c = soldier->get_component<PlayerController>()) c->set_enabled(false);
    if (auto* c = soldier->get_component<PlaneController>()) c->set_enabled(false);
  }
  invoke("LoseDelay", 3);
}

// Every opening needs a later DeActiveMissionDailog, which is what brings the time scale back to
// 1; until then game time runs at a hundredth of its speed.
void GameManager::ActiveMissionDailog(int missionObj, const std::string& missionDesc) {
  currentMissionNumb = missionObj;
  if (missionText) missionText->set_text(missionDesc);
  if (missionDailog) missionDailog->set_active(true);
  engine::Time::set_time_scale(0.01f);  // slow motion while the dialog is read
}

void GameManager::DeActiveMissionDailog() {
  currentMissionNumb = 0;
  if (missionText) missionText->set_text(" ");
  if (missionDailog) missionDailog->set_active(false);
  engine::Time::set_time_scale(1);
}

// The first result wins. If the last objective is completed and the player dies 0.5 later,
// WinDelay fires at 2 and LoseDelay at 3.5, so the win is shown and the loss is dropped by
// callOnce.
void GameManager::GameOver(bool status) {
  if (!callOnce) return;
  callOnce = false;
  if (UIRef) UIRef->GameOverUI(status);
}

void GameManager::WinDelay() {
  GameOver(true);
}

void GameManager::LoseDelay() {
  GameOver(false);
}

void GameManager::DisablePlaneControls() {
  GameObject* body = active_Player.get();
  auto* input = body ? body->get_component<engine::AeroplaneUserInput>() : nullptr;
  if (!input) return;  // not flying
  // Flight model and input are switched off together; the input's presence was checked above, but
  // the model is optional.
  if (auto* flight = body->get_component<engine::AeroplaneController>()) flight->set_enabled(false);
  input->set_enabled(false);
  if (throttle) throttle->set_value(0);
}

void GameManager::ChangeCamTarget(GameObject* newTarget) {
  if (!newTarget || !mainCam) return;
  auto* follow = mainCam->get_component<engine::SmoothFollow>();
  if (!follow) return;
  // The target changes even when it has no CamStats; the camera then keeps the framing of the
  // previous target.
  follow->target = newTarget;
  if (auto* cam = newTarget->get_component<CamStats>()) {
    follow->distance = cam->distance;
    follow->height = cam->height;
    follow->rotation_damping = cam->rotationDamping;
    follow->height_damping = cam->heightDamping;
  }
}

// The form used by scene buttons: it resolves the path and hands over to ChangeCamTarget. An
// unknown path is logged and leaves the camera on its present target.
void GameManager::ChangeCamTargetByPath(const std::string& path) {
  GameObject* target = engine().find_by_path(path);
  if (!target) {
    engine::Log::warning("GameManager.ChangeCamTarget: no object at \"" + path + "\"");
    return;
  }
  ChangeCamTarget(target);
}
