#pragma once
// The interface controller of the gameplay scene, on the mission
// controller's object. It runs a level as the player sees it: the story
// panel of the first level, the instructions typed out letter by letter, the
// mission dialog and the 10 s intro that ends with the start of the
// countdown (every body's input is held through it, and it may be skipped
// once the level has been played), pause and resume with the level's sounds, the win and lose
// panels with the reward and the unlocking of the next level, and the
// buttons that leave the level behind a loading panel. It also holds the
// cash operations inside a level: the gun and health upgrades, the purchase
// of picked-up weapons, the health and time offers and their grants.
//
// Every wait here is in scaled game time: held while the time scale is 0,
// a hundred times longer at 0.01.
//
// It also switches the player between the soldier on foot, the car and the
// plane: which body is active and followed, which panels, joystick images,
// cameras and input components are live, each switch behind a black fade of
// the screen (dark within 1 s, black until 1.25 s, clear at 2.25 s).

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/time/routine.h"
#include "platform/ui/pointer_event.h"

namespace engine {
class Text;
class Button;
class AudioSource;
struct SceneLoad;
}  // namespace engine

class UIManager1 : public engine::Component {
 public:
  // Fields, in the order the scene data declares them.
  engine::Ref<engine::GameObject> LoadingDailog;
  engine::Ref<engine::GameObject> pauseDailog;
  engine::Ref<engine::GameObject> gameLoseDailog;
  engine::Ref<engine::GameObject> gameWinDailog;
  engine::Ref<engine::GameObject> storyDailog;  // first level only
  engine::Ref<engine::GameObject> moreTimeDailog;
  engine::Ref<engine::GameObject> moreHealthDailog;
  engine::Ref<engine::GameObject> buyGunDialouge;
  engine::Ref<engine::GameObject> upgradeBtnHealth;
  engine::Ref<engine::GameObject> upgradeBtnShoot;
  engine::ClipPtr gameWin;
  engine::ClipPtr gameLose;
  std::vector<engine::Ref<engine::AudioSource>> stopAudios;  // silenced by pause and end panels
  engine::Ref<engine::Text> coinsText;
  engine::Ref<engine::Text> Buy_Text;
  engine::Ref<engine::Text> Cash_Text;
  // Receives the instructions; its object's audio source is the typing sound.
  engine::Ref<engine::Text> Mission_Text;
  engine::Ref<engine::GameObject> Mission_Dialog;
  engine::Ref<engine::GameObject> commoncontrols;
  std::vector<engine::Ref<engine::GameObject>> gunLevels;     // one mark per step bought
  std::vector<engine::Ref<engine::GameObject>> healthLevels;  // one mark per step bought
  engine::ClipPtr buyUpgrade;
  engine::ClipPtr notEnoughMoney;
  std::vector<engine::Ref<engine::Button>> guns;  // inventory buttons by weapon slot
  engine::Ref<engine::GameObject> player_controls;
  engine::Ref<engine::GameObject> air_controls;
  engine::Ref<engine::GameObject> car_controls;
  engine::Ref<engine::GameObject> level_anim;  // intro shown for 10 s
  engine::Ref<engine::Text> game_win_cash_text;
  engine::Ref<engine::Button> fire;
  bool gameover = false;
  engine::Ref<engine::Button> Next;
  std::shared_ptr<engine::SceneLoad> asyncLevelLoad;  // the scene load in progress

 private:
  engine::Ref<engine::AudioSource> myAudio;  // the click, and the one-shot sounds

 public:
  engine::Ref<engine::GameObject> notEnoughCashTxt;
  engine::Ref<engine::GameObject> car_aud;  // the car's sound holder, switched off while paused
  engine::Ref<engine::GameObject> playerJoystick;  // it and its first child carry an image
  engine::Ref<engine::GameObject> planeJoystick;

 private:
  engine::PointerEvent data;  // kept with the scene's field list; nothing reads or writes it
  int selected_gun = 0;       // weapon slot last offered for purchase
  bool introRunning = false;  // from MissionOk to the intro's end (or its skip)

 public:
  void on_created() override;
  void on_start() override;

  // Buttons of the level's flow.
  void PlayButtonSound();
  void StoryOK();
  void HelpOK();
  void MissionOk();
  // Ends the intro now (its skip button, after the first play of a level).
  void SkipIntro();
  void PauseGame();
  void ResumeGame();
  void RestartGame();
  void FreeKillRestart();
  void MainMenu();
  void NextLevel();
  void Next_Level();

  // Called by the mission controller, once per level.
  void GameOverUI(bool status);
  void StopAllAudios();
  void ResumeAllAudios();
  void UnlockLevels();

  // Control switching: 0 on foot, 1 car, 2 plane. ExitVehicle leaves the
  // vehicle in `GameManager.active_Player`; TpuOn gives the soldier his
  // stick back 1.25 s after an exit.
  void ActivateControl(int controlNum);
  void ExitVehicle();
  void TpuOn();

  // Cash and offers.
  void gunUpgrade();
  void healthUpgrade();
  void SetGunLevels();
  void SetHealthLevels();
  void ShowBuyGunDialouge(int gun_num);
  void BuyGun();
  void CloseBuyGunDialog();
  void ShowHealthPopUp();
  void ShowTimePopUp();
  void ShowRewardedVideoForHealth();
  void ShowRewardedVideoForCoins();
  void ShowRewardedVideoForTime();
  void RewardedVideoNo();
  void RewardedVideoCallBackForCoins();
  void RewardedVideoCallBackForHealth();
  void RewardedVideoCallBackForTime();

  static void describe(engine::ClassBuilder<UIManager1>& c);

 private:
  engine::Routine Typer(std::string instruction);
  engine::Routine StopAnim();
  // The intro's end: the countdown starts and the controls of the body the
  // player is in are shown; the input held through the intro is let go.
  void EndIntro();
  engine::Routine FadeBack();
  void LeaveLevel(engine::GameObject* panel, const char* scene);
  // One upgrade: `key` is "gunLevel" or "healthLevel".
  void Upgrade(const char* key, void (UIManager1::*show_marks)());
  void SetLevels(const char* key, const std::vector<engine::Ref<engine::GameObject>>& marks,
                 engine::GameObject* button);
  void PlayOnce(const engine::ClipPtr& clip);
  // True once the win or lose panel is open.
  bool LevelEnded() const;
  void SetJoystickImages(bool enabled);
};
