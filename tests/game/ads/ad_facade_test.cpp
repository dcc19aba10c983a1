// The advertising facade on the desktop host: the channel read once, the
// channel rules, the reward dialog and its exchange with the host, the one
// live facade across scene loads, and the log switched off.

#include <gtest/gtest.h>

#include <functional>

#include "game/ads/AdEmpty.h"
#include "game/ads/AdvertisingSystem.h"
#include "game/ads/plat.h"
#include "platform/audio/audio.h"
#include "platform/ui/graphic.h"
#include "tests/game/support/menu_fixture.h"

namespace game_testing {
namespace {

using Channel = AdEmpty::platformName;
using Strings = std::vector<std::string>;

// Drives the advertising facade through the menu scenes with a desktop host standing in for the
// phone. The tests watch what a request leaves behind: the calls recorded by the bridge, the lines
// added to the log, and the game's own state, such as open dialogs, the time scale and the pending
// reward callback. AdFacadeTest covers channels, requests and the facade's lifetime;
// RewardFlowTest follows an offer from the dialog to the host's answer. Calls and lines pile up
// over a test, so they are cleared or counted just before the step under test.
class AdFacadeTest : public MenuTest {};

TEST_F(AdFacadeTest, TheChannelIsReadOnceFromTheActivityExactly) {
  struct Case {
    std::optional<std::string> field;
    Channel channel;
  };
  // Only the exact upper-case names count: "mi" and "Oppo" fall back to VIVO, as do an empty field
  // and a missing one.
  for (const Case& c :
       {Case{"MI", Channel::MI}, Case{"OPPO", Channel::OPPO}, Case{"VIVO", Channel::VIVO},
        Case{"mi", Channel::VIVO}, Case{"Oppo", Channel::VIVO}, Case{"", Channel::VIVO},
        Case{std::nullopt, Channel::VIVO}}) {
    SCOPED_TRACE(c.field.value_or("(no field)"));
    // The channel is read once, so each case needs a boot of its own, with the field in place
    // before the facade starts.
    boot({}, c.field);
    start("MainMenu");
    EXPECT_EQ(AdEmpty::CurrentPlatform(), c.channel);
    // Read once: the host changing its mind later changes nothing.
    host().set_channel("OPPO");
    // A reload is the likeliest moment for a second reading. The OPPO row cannot show one, as its
    // channel already equals the host's new one.
    engine().load_scene_now("MainMenu");
    frame();
    EXPECT_EQ(AdEmpty::CurrentPlatform(), c.channel);
  }
}

TEST_F(AdFacadeTest, ChannelRulesDecideWhatReachesTheHost) {
  struct Op {
    const char* name;
    std::function<void(AdEmpty&)> run;
  };
  // The order is fixed: the methods of each case line up with it, and the log checks below pick
  // operations 0 and 2 by index.
  const Op ops[] = {
      {"native", [](AdEmpty& a) { a.ADShowNative(false); }},
      {"forced native", [](AdEmpty& a) { a.ADShowNative(true); }},
      {"interstitial", [](AdEmpty& a) { a.ADShowChaPing(); }},
      {"static native", [](AdEmpty&) { AdEmpty::ADShowNative_Static(); }},
      {"static interstitial", [](AdEmpty&) { AdEmpty::ADShowChaPing_Static(); }},
  };
  struct Case {
    const char* channel;
    Strings methods[5];      // host methods called, per op above
    const char* native_log;  // the native op's extra line, if any
  };
  const Strings none, native{"ADShowNative"}, cha{"ADShowChaPing"};
  // An unforced native ad passes on MI only, a forced one on each channel. OPPO turns the
  // interstitial into a native ad, but not the static interstitial, which goes out unchanged; the
  // static native acts like the forced one.
  const Case cases[] = {
      {"VIVO", {none, native, cha, native, cha}, "非小米平台，原生已禁用"},
      {"MI", {native, native, cha, native, cha}, nullptr},
      {"OPPO", {none, native, native, native, cha}, "非小米平台，原生已禁用"},
  };
  for (const Case& c : cases) {
    boot({}, c.channel);
    start("MainMenu");
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string(c.channel) + " " + ops[i].name);
      bridge().clear_calls();
      const std::size_t lines = log_.lines().size();
      ops[i].run(ads());
      // Also proves a refusal: an expected empty list means that the host was not called at all.
      EXPECT_EQ(host_methods(), c.methods[i]);
      const Strings logged(log_.lines().begin() + static_cast<long>(lines), log_.lines().end());
      if (i == 0 && c.native_log) {
        EXPECT_EQ(logged, Strings{c.native_log});
      }
      // The order of the lines shows the order of the work: the native request is made first, the
      // conversion is logged after it.
      if (i == 2 && std::string(c.channel) == "OPPO") {
        EXPECT_EQ(logged, (Strings{"ADShowNative", "OPPO平台插屏自动转化为原生"}));
      }
    }
  }
}

TEST_F(AdFacadeTest, EachRequestLogsItsLineAndCallsItsHostMethod) {
  struct Case {
    std::function<void()> run;
    const char* log;  // nullptr: no line
    const char* method;
    Strings args;
  };
  // The log line and the host method can differ: ADShowMoreExciting calls MoreExciting, and
  // Btn_CloseNativeAd logs CloseNativeAd but calls DestroyNativeAd. Quitting logs nothing. The
  // bridge records a string argument with its quotes, hence the escaped ones around Reward.
  const Case cases[] = {
      {AdvertisingSystem::ADShowKaiPing, "ADShowKaiPing", "ADShowKaiPing", {}},
      {AdvertisingSystem::ADShowBanner, "ADShowBanner", "ADShowBanner", {}},
      {[] { AdvertisingSystem::ADShowReward("Reward"); },
       "ADShowReward:Reward",
       "ADShowReward",
       {"\"Reward\""}},
      {AdvertisingSystem::ADShowNative_IntervalTime,
       "ADShowNative_IntervalTime",
       "ADShowNative_IntervalTime",
       {}},
      {AdvertisingSystem::ADShowNative_IntervalNumber,
       "ADShowNative_IntervalNumber",
       "ADShowNative_IntervalNumber",
       {}},
      {AdvertisingSystem::ADShowQuit, nullptr, "ADShowQuit", {}},
      {AdvertisingSystem::ADShowMoreExciting, "ADShowMoreExciting", "MoreExciting", {}},
      {AdvertisingSystem::ADShowMobileType, "ADShowMobileType", "ADShowMobileType", {}},
      {AdvertisingSystem::YinSiZhengCe, "YinSiZhengCe", "YinSiZhengCe", {}},
      {[] { AdEmpty::Request("Btn_EnableShowBanner"); },
       "EnableShowBanner",
       "EnableShowBanner",
       {}},
      {[] { AdEmpty::Request("Btn_DisableShowBanner"); },
       "DisableShowBanner",
       "DisableShowBanner",
       {}},
      {[] { AdEmpty::Request("Btn_CloseNativeAd"); }, "CloseNativeAd", "DestroyNativeAd", {}},
  };
  start("MainMenu");
  // The reward request is under test here, not its answer, so the host stays silent.
  host().set_answer(engine::DesktopHost::Answer::None);
  // The round with a host must come first, since the host is not put back once it is removed.
  for (bool with_host : {true, false}) {
    if (!with_host) bridge().set_host(nullptr);  // off the phone: only the log line
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.method) + (with_host ? "" : " without a host"));
      bridge().clear_calls();
      const std::size_t lines = log_.lines().size();
      c.run();
      const Strings logged(log_.lines().begin() + static_cast<long>(lines), log_.lines().end());
      // The whole list is compared, so a second line fails as much as a missing one, with a host
      // or without.
      EXPECT_EQ(logged, c.log ? Strings{c.log} : Strings{});
      if (!with_host) {
        EXPECT_TRUE(bridge().calls().empty());
        continue;
      }
      // ASSERT, because the lines below read the first call and there must be one.
      ASSERT_EQ(bridge().calls().size(), 1u);
      EXPECT_EQ(bridge().calls()[0].method, c.method);
      EXPECT_EQ(bridge().calls()[0].args, c.args);
      EXPECT_EQ(bridge().calls()[0].error, "");
    }
  }
}

// The reward exchange, from the offer to the host's answer.
class RewardFlowTest : public MenuTest {
 protected:
  void SetUp() override {
    start("MainMenu");
    frames(2);
  }
  // Opens the dialog with a callback that counts. The frame lets the dialog settle before a test
  // looks at it or clicks.
  void offer() {
    ads().ShowRewardPanel("观看视频解锁关卡", [this] { ++granted_; });
    frame();
  }
  std::string dialog_text() {
    return at("AdManager/CustomCanvas/Panel/RewardDialog/Text_Dialog")
        .get_component<engine::Text>()
        ->text;
  }
  // A count rather than a flag, so that a reward granted twice is noticed.
  int granted_ = 0;
};

TEST_F(RewardFlowTest, AcceptedFailedOrDeclinedOffers) {
  struct Case {
    const char* name;
    engine::DesktopHost::Answer answer;
    const char* button;
    int granted;
    bool still_pending;
    float time_scale_after;
    Strings host;
  };
  using A = engine::DesktopHost::Answer;
  // Only a reward clears the callback. A failure resumes the game but leaves the callback pending,
  // silence leaves the game paused at time scale 0, and declining asks for an interstitial
  // instead, without a reward request.
  const Case cases[] = {
      {"accepted", A::Reward, "Button_Yes", 1, false, 1, {"ADShowReward"}},
      {"failed", A::Fail, "Button_Yes", 0, true, 1, {"ADShowReward"}},
      {"never answered", A::None, "Button_Yes", 0, true, 0, {"ADShowReward"}},
      {"declined", A::Reward, "Button_No", 0, true, 1, {"ADShowChaPing"}},
  };
  const std::string dialog = "AdManager/CustomCanvas/Panel/RewardDialog";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    granted_ = 0;
    // The cases share one engine: "never answered" leaves the time scale at 0, and three of the
    // four leave a callback pending, so both are reset before each offer.
    engine::Time::set_time_scale(1);
    ads().onReward = nullptr;
    host().set_answer(c.answer);
    offer();
    EXPECT_TRUE(active(dialog));
    EXPECT_EQ(dialog_text(), "观看视频解锁关卡");
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);  // offering does not pause
    // Drops what was called before the click, so that the list at the end holds only what the
    // button caused.
    bridge().clear_calls();
    click(dialog + "/" + c.button);
    EXPECT_FALSE(active(dialog));
    if (std::string(c.button) == "Button_Yes") {
      // The game stands still from the click until the host answers.
      EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0);
    }
    // The answer has to arrive although the time scale is 0, so this wait cannot depend on scaled
    // game time.
    seconds(2);  // the desktop host answers after half a second
    EXPECT_EQ(granted_, c.granted);
    // The cast is needed because a std::function turns into a bool only explicitly.
    EXPECT_EQ(static_cast<bool>(ads().onReward), c.still_pending);
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), c.time_scale_after);
    EXPECT_EQ(host_methods(), c.host);
  }
}

TEST_F(RewardFlowTest, AnswersWithoutAFreshRequest) {
  // A later "Reward" runs what is still pending, once; with nothing pending
  // an answer only sets the game running again.
  host().set_answer(engine::DesktopHost::Answer::Fail);
  offer();
  click("AdManager/CustomCanvas/Panel/RewardDialog/Button_Yes");
  seconds(1);
  EXPECT_EQ(granted_, 0);
  // The first answer runs the callback left by the failed request and takes the count from 0 to 1;
  // the second finds none and leaves it at 1. Both set the time scale back to 1.
  for (int i = 0; i < 2; ++i) {
    engine::Time::set_time_scale(0);
    // Sent by object and method name, so the names "AdManager" and "ReceiveRewardFromAndroid" are
    // tested along with the effect.
    ASSERT_TRUE(
        engine().send_message("AdManager", "ReceiveRewardFromAndroid", std::string("Reward")));
    EXPECT_EQ(granted_, 1);
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
  }
  // Only the exact text "Reward" grants: a small letter or a trailing space counts as a failure.
  // The count stays at the 1 reached above, the callback stays pending, and the game still
  // resumes.
  for (const char* text : {"fail", "", "reward", "Reward "}) {
    ads().onReward = [this] { ++granted_; };
    engine::Time::set_time_scale(0);
    ads().ReceiveRewardFromAndroid(text);
    EXPECT_EQ(granted_, 1) << '"' << text << '"';
    EXPECT_TRUE(ads().onReward);
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
  }
}

TEST_F(RewardFlowTest, AnEmptyTextAsksAtOnceWithoutDialogOrPause) {
  bridge().clear_calls();
  ads().ShowRewardPanel("", [this] { ++granted_; });
  // Checked with no frame in between: the request goes out within the call itself.
  EXPECT_EQ(host_methods(), Strings{"ADShowReward"});
  EXPECT_FALSE(active("AdManager/CustomCanvas/Panel/RewardDialog"));
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
  seconds(1);
  EXPECT_EQ(granted_, 1);
}

TEST_F(RewardFlowTest, TheLoopOfferIsForLaterScenesOnly) {
  const std::string loop = "AdManager/CustomCanvas/Panel/LoopDialog";
  bridge().clear_calls();
  // In the first scene the call does nothing at all: no dialog and no native ad.
  ads().ShowLoopDialog();  // the first scene of the build
  EXPECT_FALSE(active(loop));
  EXPECT_TRUE(host_methods().empty());
  // The facade outlives the load, and this later scene is what makes the same call work.
  engine().load_scene_now("LevelSelection");
  frame();
  ads().ShowLoopDialog();
  EXPECT_TRUE(active(loop));
  EXPECT_EQ(host_methods(), Strings{"ADShowNative"});  // forced on every channel
  click(loop + "/Button_Yes");
  EXPECT_FALSE(active(loop));
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0);
  seconds(1);
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
  // The loop offer has no reward attached, so its Yes pauses and resumes the game but leaves no
  // callback behind.
  EXPECT_FALSE(ads().onReward);
  ads().ShowLoopDialog();
  click(loop + "/Button_No");
  // Only the last call is looked at, because the list still holds the earlier ones, among them the
  // native ad of the second offer.
  EXPECT_EQ(host_methods().back(), "ADShowChaPing");
}

TEST_F(AdFacadeTest, ASecondFacadeRemovesItselfAndTheFirstKeepsItsState) {
  start("MainMenu", {}, "MI");
  AdEmpty* first = &ads();
  int granted = 0;
  // Leaves an open dialog and a pending callback, the state that has to survive the second load.
  first->ShowRewardPanel("观看视频解锁关卡", [&] { ++granted; });
  const std::size_t lines = log_.lines().size();
  engine().load_scene_now("MainMenu");  // its scene file has a facade too
  frames(2);
  const Strings logged(log_.lines().begin() + static_cast<long>(lines), log_.lines().end());
  // Exactly two lines: the newcomer wakes and removes itself, and the first facade does not wake
  // again.
  EXPECT_EQ(logged, (Strings{"awake()...", "销毁自身"}));
  EXPECT_EQ(AdEmpty::Instance.get(), first);
  int facades = 0;
  // The comparison adds 1 for each root of that name and 0 for the others.
  for (GameObject* r : engine().roots()) facades += r->name() == "AdManager";
  EXPECT_EQ(facades, 1);
  EXPECT_EQ(AdEmpty::CurrentPlatform(), Channel::MI);
  EXPECT_TRUE(active("AdManager/CustomCanvas/Panel/RewardDialog"));
  // The old dialog still works after the load: its button sends the request, and the callback
  // given before the load runs once.
  click("AdManager/CustomCanvas/Panel/RewardDialog/Button_Yes");
  seconds(1);
  EXPECT_EQ(granted, 1);
}

TEST_F(AdFacadeTest, StartingSwitchesTheConsoleOffButLinesAreStillWritten) {
  boot();
  // Loaded by hand, without a frame, to catch the moment when the scene is there but the facade
  // has not started yet.
  engine().load_scene_now("MainMenu");
  EXPECT_TRUE(engine::Log::enabled());  // not before the facade starts
  frame();
  EXPECT_FALSE(engine::Log::enabled());
  ads().ADShowBanner();
  // With the log switched off, a line still reaches both the fixture's record and the log's own
  // list of recent lines.
  EXPECT_EQ(log_.lines().back(), "ADShowBanner");
  EXPECT_EQ(engine::Log::recent().back(), "ADShowBanner");
  engine().load_scene_now("LevelSelection");
  frame();
  EXPECT_FALSE(engine::Log::enabled());  // for the rest of the run
}

TEST_F(AdFacadeTest, PlatHidesItsObjectOffTheOppoChannel) {
  for (const char* channel : {"VIVO", "MI", "OPPO"}) {
    SCOPED_TRACE(channel);
    boot({}, channel);
    start("MainMenu");
    GameObject& only_oppo = engine().create_object("OppoOnly");
    // Added after the facade has started, so the channel is already known when the component runs
    // in the next frame.
    only_oppo.add_component<plat>();
    frame();
    const bool oppo = std::string(channel) == "OPPO";
    EXPECT_EQ(only_oppo.active_self(), oppo);
    // The line is logged exactly when the object is hidden, on VIVO and MI; on OPPO the object
    // stays active and the last line is another one.
    EXPECT_EQ(log_.lines().back() == "成功设置", !oppo);
  }
}

TEST_F(AdFacadeTest, InputShowsAPanelForTwoRealSecondsEvenWhilePaused) {
  start("MainMenu");
  engine::Time::set_time_scale(0);
  ASSERT_TRUE(engine().send_message("AdManager", "Input", std::string("Canvas/LoadingPanel")));
  EXPECT_TRUE(active("Canvas/LoadingPanel"));
  // The two waits bracket the limit: still shown at 1.9 seconds, gone by 2.1. With the time scale
  // at 0, a timer on game time would not run out.
  seconds(1.9);
  EXPECT_TRUE(active("Canvas/LoadingPanel"));
  seconds(0.2);
  EXPECT_FALSE(active("Canvas/LoadingPanel"));
}

}  // namespace
}  // namespace game_testing
