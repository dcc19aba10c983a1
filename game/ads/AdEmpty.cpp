/*
 * Forwards advert requests to the host through AdvertisingSystem, adding the channel rules and the
 * two offer dialogs on the way. on_created settles which object is Instance and reads the channel
 * that ADShowNative and ADShowChaPing consult. A reward callback waits in onReward: the Yes
 * buttons stop game time and send the request, then ReceiveRewardFromAndroid runs the callback and
 * restarts time. Each dialog is found and its buttons wired on first use, after which the cached
 * reference is returned.
 */
#include "game/ads/AdEmpty.h"

#include <exception>
#include <string>

#include "game/ads/AdvertisingSystem.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/host_bridge.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"

ENGINE_REGISTER_COMPONENT(AdEmpty);

namespace {
// Both paths are searched from the facade's own object, not from the scene root.
constexpr const char* kLoopDialogPath = "CustomCanvas/Panel/LoopDialog";
constexpr const char* kRewardDialogPath = "CustomCanvas/Panel/RewardDialog";
// Sent with each rewarded request made here and compared with the host's answer, so both sides
// must use the same string or the pending reward never runs.
constexpr const char* kRewardName = "Reward";
}  // namespace

void AdEmpty::describe(engine::ClassBuilder<AdEmpty>& c) {
  c.state("delayShowTime", &AdEmpty::delayShowTime);
  c.state("loopShowTime", &AdEmpty::loopShowTime);
  c.state("loopDialog", &AdEmpty::loopDialog);
  c.state("rewardDialog", &AdEmpty::rewardDialog);
  // onReward is code, not data: it has no scene form.
  c.field("Loading1", &AdEmpty::Loading1);
  c.field("Loading2", &AdEmpty::Loading2);

  c.op("ADShowKaiPing", &AdEmpty::ADShowKaiPing);
  c.op("ADShowBanner", &AdEmpty::ADShowBanner);
  c.op("ADShowReward", &AdEmpty::ADShowReward);
  c.op("ADShowNative", &AdEmpty::ADShowNative);
  c.op("ADShowNative_IntervalTime", &AdEmpty::ADShowNative_IntervalTime);
  c.op("ADShowNative_IntervalNumber", &AdEmpty::ADShowNative_IntervalNumber);
  c.op("ADShowChaPing", &AdEmpty::ADShowChaPing);
  c.op("ADShowQuit", &AdEmpty::ADShowQuit);
  c.op("ADShowMoreExciting", &AdEmpty::ADShowMoreExciting);
  c.op("ADShowMobileType", &AdEmpty::ADShowMobileType);
  c.op("YinSiZhengCe", &AdEmpty::YinSiZhengCe);
  c.op("Btn_EnableShowBanner", &AdEmpty::Btn_EnableShowBanner);
  c.op("Btn_DisableShowBanner", &AdEmpty::Btn_DisableShowBanner);
  c.op("Btn_CloseNativeAd", &AdEmpty::Btn_CloseNativeAd);
  // Bound to the text-only form, because the overload of the same name takes a callback, which is
  // code and not data.
  c.op("ShowRewardPanel", &AdEmpty::ShowRewardPanelText);
  c.op("ReceiveRewardFromAndroid", &AdEmpty::ReceiveRewardFromAndroid);
  c.op("Btn_Yes", &AdEmpty::Btn_Yes);
  c.op("Btn_No", &AdEmpty::Btn_No);
  c.op("Btn_YesLoop", &AdEmpty::Btn_YesLoop);
  c.op("Btn_NoLoop", &AdEmpty::Btn_NoLoop);
  c.op("ShowLoopDialog", &AdEmpty::ShowLoopDialog);
  // Bound to the path form under the name of the pointer form, so a caller by name writes "Input"
  // and passes a scene path.
  c.op("Input", &AdEmpty::InputAt);

  // The same requests without the facade (AdEmpty.ADShowBanner_Static(), ...).
  c.static_op("ADShowKaiPing_Static", &AdEmpty::ADShowKaiPing_Static);
  c.static_op("ADShowBanner_Static", &AdEmpty::ADShowBanner_Static);
  c.static_op("ADShowNative_Static", &AdEmpty::ADShowNative_Static);
  c.static_op("ADShowNative_IntervalTime_Static", &AdEmpty::ADShowNative_IntervalTime_Static);
  c.static_op("ADShowNative_IntervalNumber_Static", &AdEmpty::ADShowNative_IntervalNumber_Static);
  c.static_op("ADShowChaPing_Static", &AdEmpty::ADShowChaPing_Static);
  c.static_op("ADShowQuit_Static", &AdEmpty::ADShowQuit_Static);
  c.static_op("ADShowMoreExciting_Static", &AdEmpty::ADShowMoreExciting_Static);
  c.static_op("ADShowMobileType_Static", &AdEmpty::ADShowMobileType_Static);
  c.static_op("YinSiZhengCe_Static", &AdEmpty::YinSiZhengCe_Static);
}

// ---------------------------------------------------------------------------
// Coming alive

void AdEmpty::on_created() {
  engine::Log::info("awake()...");
  // The first facade wins. A later one returns before it can replace Instance, be kept across
  // loads or read the channel again.
  if (Instance && Instance.get() != this) {
    engine::Log::info("销毁自身");
    // Hidden at once so that its canvas and dialogs never run; gone at the
    // end of the frame.
    game_object().set_active(false);
    engine().destroy(game_object());
    return;
  }
  engine::Log::info("赋值自身instance");
  Instance = this;
  engine().keep_across_loads(game_object());
  DetectChannel();
}

// Any other name, like any exception, leaves platform at its earlier value, which is VIVO at
// process start.
void AdEmpty::DetectChannel() {
  try {
    engine::HostBridge& host = engine().service<engine::HostBridge>();
    const engine::HostRef activity = host.current_activity();
    const std::string name = host.static_string_field(activity, "platformName");
    if (name == "MI")
      platform = platformName::MI;
    else if (name == "VIVO")
      platform = platformName::VIVO;
    else if (name == "OPPO")
      platform = platformName::OPPO;
  } catch (const std::exception&) {
    // Not on the phone, or a host without the field: the channel stays.
  }
}

void AdEmpty::on_start() {
  // A duplicate may still get here before it is destroyed, and must not touch the log setting.
  if (Instance.get() != this) return;
  engine::Log::set_enabled(false);
}

// ---------------------------------------------------------------------------
// Requests and the channel rules

void AdEmpty::ADShowKaiPing() {
  AdvertisingSystem::ADShowKaiPing();
}
void AdEmpty::ADShowBanner() {
  AdvertisingSystem::ADShowBanner();
}
void AdEmpty::ADShowReward(std::string award) {
  AdvertisingSystem::ADShowReward(award);
}
// `apply` overrides the channel check: on VIVO, false only writes the log line while true sends
// the request.
void AdEmpty::ADShowNative(bool apply) {
  if (platform == platformName::MI || apply) {
    AdvertisingSystem::ADShowNative();
  } else {
    engine::Log::info("非小米平台，原生已禁用");
  }
}
void AdEmpty::ADShowNative_IntervalTime() {
  AdvertisingSystem::ADShowNative_IntervalTime();
}
void AdEmpty::ADShowNative_IntervalNumber() {
  AdvertisingSystem::ADShowNative_IntervalNumber();
}
void AdEmpty::ADShowChaPing() {
  if (platform == platformName::OPPO) {
    // Goes straight to AdvertisingSystem, because this class's own ADShowNative(false) would
    // refuse on OPPO.
    AdvertisingSystem::ADShowNative();
    engine::Log::info("OPPO平台插屏自动转化为原生");
  } else {
    AdvertisingSystem::ADShowChaPing();
  }
}
void AdEmpty::ADShowQuit() {
  AdvertisingSystem::ADShowQuit();
}
void AdEmpty::ADShowMoreExciting() {
  AdvertisingSystem::ADShowMoreExciting();
}
void AdEmpty::ADShowMobileType() {
  AdvertisingSystem::ADShowMobileType();
}
void AdEmpty::YinSiZhengCe() {
  AdvertisingSystem::YinSiZhengCe();
}
void AdEmpty::Btn_EnableShowBanner() {
  AdvertisingSystem::CallActivity("EnableShowBanner", "EnableShowBanner");
}
void AdEmpty::Btn_DisableShowBanner() {
  AdvertisingSystem::CallActivity("DisableShowBanner", "DisableShowBanner");
}
void AdEmpty::Btn_CloseNativeAd() {
  // The log line and the host's method differ here: the host knows this call as DestroyNativeAd.
  AdvertisingSystem::CallActivity("CloseNativeAd", "DestroyNativeAd");
}

void AdEmpty::ADShowKaiPing_Static() {
  AdvertisingSystem::ADShowKaiPing();
}
void AdEmpty::ADShowBanner_Static() {
  AdvertisingSystem::ADShowBanner();
}
void AdEmpty::ADShowNative_Static() {
  AdvertisingSystem::ADShowNative();
}
void AdEmpty::ADShowNative_IntervalTime_Static() {
  AdvertisingSystem::ADShowNative_IntervalTime();
}
void AdEmpty::ADShowNative_IntervalNumber_Static() {
  AdvertisingSystem::ADShowNative_IntervalNumber();
}
void AdEmpty::ADShowChaPing_Static() {
  AdvertisingSystem::ADShowChaPing();
}
void AdEmpty::ADShowQuit_Static() {
  AdvertisingSystem::ADShowQuit();
}
void AdEmpty::ADShowMoreExciting_Static() {
  AdvertisingSystem::ADShowMoreExciting();
}
void AdEmpty::ADShowMobileType_Static() {
  AdvertisingSystem::ADShowMobileType();
}
void AdEmpty::YinSiZhengCe_Static() {
  AdvertisingSystem::YinSiZhengCe();
}

// Returns false silently when no facade is alive; an operation that fails to run also leaves a
// warning with the registry's reason.
bool AdEmpty::Request(std::string_view op) {
  AdEmpty* ad = Instance.get();
  if (!ad) return false;
  std::string error;
  if (engine::Registry::call(*ad, op, {}, &error)) return true;
  engine::Log::warning("AdEmpty: " + error);
  return false;
}

// ---------------------------------------------------------------------------
// Dialogs

engine::GameObject* AdEmpty::FindDialog(engine::Ref<engine::GameObject>& cache, const char* path,
                                        void (AdEmpty::*no)(), void (AdEmpty::*yes)()) {
  // The early return also keeps the buttons from being wired twice: a second pair of listeners
  // would run each operation twice per press.
  if (engine::GameObject* cached = cache.get()) return cached;
  // The search starts at the live facade, whose object carries the canvas, even when another
  // facade asks.
  AdEmpty* live = Instance.get();
  engine::GameObject* dialog = live ? live->game_object().find(path) : nullptr;
  if (!dialog) return nullptr;
  cache = dialog;
  // The listeners hold a reference that is checked at each press, not a raw `this`, so a press
  // after the facade is gone does nothing.
  const engine::Ref<AdEmpty> self(this);
  auto wire = [&](const char* name, void (AdEmpty::*op)()) {
    engine::GameObject* o = dialog->find(name);
    engine::Button* b = o ? o->get_component<engine::Button>() : nullptr;
    // A dialog lacking one of its buttons is still returned and cached; only that button stays
    // unwired.
    if (!b) return;
    b->add_listener([self, op] {
      if (AdEmpty* ad = self.get()) (ad->*op)();
    });
  };
  wire("Button_No", no);
  wire("Button_Yes", yes);
  return dialog;
}

engine::GameObject* AdEmpty::LoopDialog() {
  return FindDialog(loopDialog, kLoopDialogPath, &AdEmpty::Btn_NoLoop, &AdEmpty::Btn_YesLoop);
}

engine::GameObject* AdEmpty::RewardDialog() {
  return FindDialog(rewardDialog, kRewardDialogPath, &AdEmpty::Btn_No, &AdEmpty::Btn_Yes);
}

// Null when the dialog, its Text_Dialog child or the Text component is missing; callers then show
// the dialog with its text unchanged.
engine::Text* AdEmpty::DialogText() {
  engine::GameObject* dialog = RewardDialog();
  engine::GameObject* text = dialog ? dialog->find("Text_Dialog") : nullptr;
  return text ? text->get_component<engine::Text>() : nullptr;
}

// Accepts null so that callers can pass a lookup's result directly.
void AdEmpty::SetDialogActive(engine::GameObject* dialog, bool active) {
  if (dialog) dialog->set_active(active);
}

// ---------------------------------------------------------------------------
// The reward exchange

void AdEmpty::ShowRewardPanel(const std::string& dialog, std::function<void()> action) {
  // With no text there is nothing to accept, so the request goes out now and game time is not
  // stopped. The callback is stored first, so that it is in place should the answer come during
  // the call.
  if (dialog.empty()) {
    AdEmpty* live = Instance.get();
    (live ? live : this)->onReward = std::move(action);
    ADShowReward(kRewardName);
    return;
  }
  if (engine::Text* text = DialogText()) text->set_text(dialog);
  SetDialogActive(RewardDialog(), true);
  onReward = std::move(action);
}

void AdEmpty::ShowRewardPanelText(const std::string& dialog) {
  // A callback that does nothing, not an empty one: it replaces whatever reward was pending, so
  // the coming answer cannot grant that older one.
  onReward = [] {};
  if (engine::Text* text = DialogText()) text->set_text(dialog);
  SetDialogActive(RewardDialog(), true);
  ADShowReward(kRewardName);
}

void AdEmpty::Btn_Yes() {
  // Game time stands still during the video; ReceiveRewardFromAndroid sets the scale back to 1.
  engine::Time::set_time_scale(0);
  SetDialogActive(RewardDialog(), false);
  ADShowReward(kRewardName);
}

void AdEmpty::Btn_No() {
  SetDialogActive(RewardDialog(), false);
  // Declining leads to an interstitial, through the channel rule, so OPPO gets a native advert
  // here.
  ADShowChaPing();
}

// Any answer restarts game time, but only "Reward" uses up the callback; a different string leaves
// it pending.
void AdEmpty::ReceiveRewardFromAndroid(std::string rewardIndex) {
  if (rewardIndex == kRewardName && onReward) {
    // Taken out before it runs, so that a reward which offers the next one
    // keeps that one pending.
    std::function<void()> reward = std::move(onReward);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly before the
    // reward runs and perhaps stores a new one.
    onReward = nullptr;
    reward();
  }
  engine::Time::set_time_scale(1);
}

// ---------------------------------------------------------------------------
// The loop offer and the timed panel

void AdEmpty::ShowLoopDialog() {
  // Scene index 0 gets neither the advert nor the dialog.
  if (engine().active_scene_index() == 0) return;
  // Forced, so the native advert is requested on every channel, not only on MI.
  ADShowNative(true);
  SetDialogActive(LoopDialog(), true);
}

void AdEmpty::Btn_YesLoop() {
  engine::Time::set_time_scale(0);
  SetDialogActive(LoopDialog(), false);
  // The loop offer grants nothing itself; this also displaces any reward still waiting.
  onReward = [] {};
  ADShowReward(kRewardName);
}

void AdEmpty::Btn_NoLoop() {
  SetDialogActive(LoopDialog(), false);
  ADShowChaPing();
}

// Null is ignored. The routine gets a Ref and not the pointer, because the panel may be destroyed
// during the wait.
void AdEmpty::Input(engine::GameObject* LoadingPanle) {
  if (LoadingPanle)
    start_routine(ShowForRealSeconds(engine::Ref<engine::GameObject>(LoadingPanle)));
}

void AdEmpty::InputAt(std::string path) {
  engine::GameObject* panel = engine().find_by_path(path);
  if (!panel) {
    engine::Log::warning("AdEmpty.Input: no object at \"" + path + "\"");
    return;
  }
  Input(panel);
}

engine::Routine AdEmpty::ShowForRealSeconds(engine::Ref<engine::GameObject> panel) {
  if (engine::GameObject* p = panel.get()) p->set_active(true);
  // Real time, so a time scale of 0 does not hold the panel open; the reference is resolved again
  // afterwards for a panel that went away meanwhile.
  co_await engine::wait_real_seconds(2);
  if (engine::GameObject* p = panel.get()) p->set_active(false);
}
