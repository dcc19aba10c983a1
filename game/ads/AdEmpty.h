#pragma once
// The advertising facade: one long-lived object, made in the first scene and
// kept through every scene load, through which the game asks the host
// application for adverts. It reads the build's distribution channel from
// the host once, applies the channel rules (native adverts only on MI unless
// forced; interstitials become native adverts on OPPO), runs the two offer
// dialogs under its own canvas, and holds the pending reward of a rewarded
// video until the host answers with "ReceiveRewardFromAndroid".
//
// A second facade (the first scene loaded again) removes itself at once.
// When the live facade starts it switches the console log off for the rest
// of the run.
//
// Object tree under the facade's object:
//   CustomCanvas/Panel/LoopDialog    with Button_No, Button_Yes
//   CustomCanvas/Panel/RewardDialog  with Button_No, Button_Yes, Text_Dialog

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/time/routine.h"

namespace engine {
class Text;
}

class AdEmpty : public engine::Component {
 public:
  // The build's distribution channel.
  enum class platformName : std::int32_t { VIVO = 0, MI = 1, OPPO = 2 };

  // The live facade; empty until the first facade comes alive.
  static inline engine::Ref<AdEmpty> Instance;

  // Fields, in declared order.
 private:
  float delayShowTime = 300;                     // seconds; nothing reads it
  float loopShowTime = 30;                       // seconds; nothing reads it
  engine::Ref<engine::GameObject> loopDialog;    // cache of LoopDialog
  engine::Ref<engine::GameObject> rewardDialog;  // cache of RewardDialog

 public:
  // The reward waiting for the host's answer; empty when none is pending.
  std::function<void()> onReward;
  engine::Ref<engine::GameObject> Loading1;  // set on the scene; nothing reads them
  engine::Ref<engine::GameObject> Loading2;

  void on_created() override;
  void on_start() override;

  static platformName CurrentPlatform() { return platform; }

  // Requests to the host.
  void ADShowKaiPing();
  void ADShowBanner();
  void ADShowReward(std::string award);
  void ADShowNative(bool apply);
  void ADShowNative_IntervalTime();
  void ADShowNative_IntervalNumber();
  void ADShowChaPing();
  void ADShowQuit();
  void ADShowMoreExciting();
  void ADShowMobileType();
  void YinSiZhengCe();
  void Btn_EnableShowBanner();
  void Btn_DisableShowBanner();
  void Btn_CloseNativeAd();

  // The same requests without the facade and without the channel rules.
  static void ADShowKaiPing_Static();
  static void ADShowBanner_Static();
  static void ADShowNative_Static();
  static void ADShowNative_IntervalTime_Static();
  static void ADShowNative_IntervalNumber_Static();
  static void ADShowChaPing_Static();
  static void ADShowQuit_Static();
  static void ADShowMoreExciting_Static();
  static void ADShowMobileType_Static();
  static void YinSiZhengCe_Static();

  // Offers a rewarded video for `action`: with a text, the reward dialog
  // shows it and the video is requested when the player accepts; with an
  // empty text the video is requested at once. `action` runs once, only
  // after the host reports the video watched ("Reward").
  void ShowRewardPanel(const std::string& dialog, std::function<void()> action);
  // The form for buttons: a reward that grants nothing, asked for at once.
  void ShowRewardPanelText(const std::string& dialog);
  // The host's answer to a rewarded-video request.
  void ReceiveRewardFromAndroid(std::string rewardIndex);

  void Btn_Yes();
  void Btn_No();
  void Btn_YesLoop();
  void Btn_NoLoop();
  // The loop offer: a native advert and the loop dialog, outside the first
  // scene of the build. Nothing in the game shows it yet.
  void ShowLoopDialog();

  engine::GameObject* LoopDialog();
  engine::GameObject* RewardDialog();
  engine::Text* DialogText();

  // Shows `LoadingPanle` for 2 s of real time, also while the game is paused.
  void Input(engine::GameObject* LoadingPanle);
  void InputAt(std::string path);  // the same for buttons: the panel's scene path

  // Operations by name for callers that hold no facade type: runs `op` (no
  // argument) on the live facade. Returns whether it ran.
  static bool Request(std::string_view op);

  // The detected channel is kept for the whole process; tests start over.
  static void ForgetChannelForTests() { platform = platformName::VIVO; }

  static void describe(engine::ClassBuilder<AdEmpty>& c);

 private:
  static inline platformName platform = platformName::VIVO;

  void DetectChannel();
  engine::GameObject* FindDialog(engine::Ref<engine::GameObject>& cache, const char* path,
                                 void (AdEmpty::*no)(), void (AdEmpty::*yes)());
  void SetDialogActive(engine::GameObject* dialog, bool active);
  engine::Routine ShowForRealSeconds(engine::Ref<engine::GameObject> panel);
};
