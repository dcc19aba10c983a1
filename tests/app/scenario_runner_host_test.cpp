// The runner's desktop-host steps: what the host answers and reports, set
// before the scene starts, and the calls it received printed in order.

#include <gtest/gtest.h>

#include <sstream>

#include "app/runner/scenario_runner.h"
#include "game/ads/AdEmpty.h"
#include "game/ads/CAWrapper.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "tests/app/run_and_read.h"
#include "tests/support/engine_fixture.h"

namespace app {
namespace {

using engine::Json;

// Keeps what the cross-promotion plug-in sent to its object.
class PromoListener : public engine::Component {
 public:
  // Messages joined, a ";" after each, so that "closed;" means exactly one message and a repeated
  // call back would show.
  std::string heard;
  void callBackButtonHandler(std::string text) { heard += text + ";"; }
  static void describe(engine::ClassBuilder<PromoListener>& c) {
    // Described as a field so that a script can print it, and the handler as an operation so that
    // it can be called by name.
    c.field("heard", &PromoListener::heard);
    c.op("callBackButtonHandler", &PromoListener::callBackButtonHandler);
  }
};
ENGINE_REGISTER_COMPONENT_AS(PromoListener, "TestPromoListener");

// Plays scripts over a small scene of two objects: AdManager, which takes the advertising calls,
// and Promo, whose name the scripts pass to init as the object to call back.
class RunnerHostTest : public ::testing::Test {
 protected:
  RunnerHostTest() {
    engine::Log::set_echo(false);
    // CAWrapper is used through static calls, so it outlives a runner. It is reset here and in the
    // destructor, which keeps one test's init from reaching another.
    CAWrapper::ResetForTests();
    dir_.write("scenes/build.json", R"({"scenes": ["Ads"]})");
    dir_.write("scenes/Ads.json", R"({"objects": [{"name": "AdManager",
      "components": [{"type": "AdEmpty"}]},
      {"name": "Promo", "components": [{"type": "TestPromoListener"}]}]})");
  }
  // Undoes what a script can leave behind in the process: the wrapper's state, the advertising
  // channel, and the log's switches.
  ~RunnerHostTest() override {
    CAWrapper::ResetForTests();
    AdEmpty::ForgetChannelForTests();
    engine::Log::set_enabled(true);
    engine::Log::set_echo(true);
  }
  // Returns the script's error, empty on success. Each call replaces the contents of lines, so a
  // test that runs two scripts must check the first one's lines before the second.
  std::string run(const std::string& script) {
    return testing::run_and_read({dir_.path(), std::nullopt}, Json::parse(script), lines);
  }

  engine::testing::TempDir dir_;
  std::vector<Json> lines;
};

// The two advertising calls must appear in the order made. ADShowChaPing reaches the activity
// under another name, ADShowNative, while ADShowReward keeps its own.
TEST_F(RunnerHostTest, TheHostIsSetBeforeTheSceneAndItsCallsArePrinted) {
  ASSERT_EQ(run(R"({"scene": "Ads", "steps": [
    {"host": {"channel": "OPPO", "answer": "none"}},
    {"frames": 1},
    {"call": "AdManager", "component": "AdEmpty", "op": "ADShowChaPing"},
    {"call": "AdManager", "component": "AdEmpty", "op": "ADShowReward", "arg": "Reward"},
    {"seconds": 1},
    {"print": "host"}]})"),
            "");
  // Read after the runner is gone: the channel set by the host step outlives the run, which is why
  // the destructor has to forget it.
  EXPECT_EQ(AdEmpty::CurrentPlatform(), AdEmpty::platformName::OPPO);
  ASSERT_EQ(lines.size(), 1u);
  // Arguments are recorded as text, strings with their quotes: Reward becomes "\"Reward\"", while
  // a number such as 1 would be "1".
  EXPECT_EQ(lines[0], Json::parse(R"({"host": [
    {"target": "activity", "method": "ADShowNative", "args": []},
    {"target": "activity", "method": "ADShowReward", "args": ["\"Reward\""]}]})"));
}

// Covers a wrong value for each known setting, an unknown setting, a host step that is no object,
// and a list of methods with an empty name in it.
TEST_F(RunnerHostTest, BadHostSettingsStopTheScript) {
  struct Case {
    const char* step;
    // A part of the expected message, not the whole of it, so the step number before it may change
    // freely.
    const char* error;
  };
  for (const Case& c :
       {Case{R"({"host": {"answer": "maybe"}})", "\"answer\" must be"},
        Case{R"({"host": {"delay": -1}})", "\"delay\" must be"},
        Case{R"({"host": {"channel": 3}})", "\"channel\" must be"},
        Case{R"({"host": {"volume": 1}})", "unknown host setting \"volume\""},
        Case{R"({"host": "Reward"})", "\"host\" must be an object"},
        Case{R"({"host": {"absent": 1}})", "\"absent\" must be true or false"},
        Case{R"({"host": {"missing": "ADShowBanner"}})",
             "\"missing\" must be a list of method names"},
        Case{R"({"host": {"throws": [""]}})", "\"throws\" must be a list of method names"}}) {
    SCOPED_TRACE(c.step);
    // The bad step is the script's sole one, so an error can come from nothing else in it.
    const std::string error = run(std::string(R"({"scene": "Ads", "steps": [)") + c.step + "]}");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// A host that is absent, lacks a method or fails inside one: the advertising
// calls stay silent (the step is done, nothing answers), while the
// cross-promotion wrapper hands the failure to its caller.
TEST_F(RunnerHostTest, HostFaultsAreSilentForAdvertsAndReachTheWrapperCaller) {
  struct Case {
    // The value of the host step, pasted into the script as JSON.
    const char* fault;
    const char* recorded_error;  // of the one call recorded; null: no call reached the host
    const char* init_error;
  };
  // Each list of methods names two, one for either half of the script: ADShowReward for the
  // advert, then a method of the promotion plug-in. A missing "instance" stops init before there
  // is an object to call; a throwing "init" fails on the object itself.
  const Case cases[] = {
      {R"({"absent": true})", nullptr, "no host application"},
      {R"({"missing": ["ADShowReward", "instance"]})",
       "no method the activity's ADShowReward(string) -> void",
       "no method mission.promo.CrossPromotion.instance() -> object"},
      {R"({"throws": ["ADShowReward", "init"]})",
       "the activity's ADShowReward(string) -> void threw inside the host",
       "CrossPromotion.init(string, string, object, string) -> bool threw inside the host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // Both halves run under one fault. The record is printed before clear_host, so it holds the
    // advert's call alone; clearing empties the record but leaves the fault in force, as the
    // failing init then shows.
    ASSERT_EQ(run(std::string(R"({"scene": "Ads", "steps": [{"host": )") + c.fault + R"(},
      {"call": {"static": "AdvertisingSystem"}, "op": "ADShowReward", "args": ["Reward"],
       "print": true},
      {"seconds": 1},
      {"print": "host"},
      {"clear_host": true},
      {"call": {"static": "CAWrapper"}, "op": "init", "args": ["key", "Promo", "device-1"],
       "print": true}]})"),
              "");
    // The advert's outcome, the host's record and init's outcome, in that order.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["done"], true);
    const Json& calls = lines[1]["host"];
    // With no host there is nothing to record; a missing or throwing method still leaves its call
    // in the record, together with the error.
    if (!c.recorded_error) {
      EXPECT_EQ(calls, Json::array());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0]["error"], c.recorded_error);
    }
    EXPECT_EQ(lines[2]["error"], c.init_error);
  }
}

// The wrapper played against the desktop host's plug-in: nothing shows before
// init or before an interstitial is readied; a shown one calls back the
// object named at init once it closes.
TEST_F(RunnerHostTest, TheCrossPromotionPlugInAnswersAsARealOneWould) {
  // The same show call is made three times: before init, after init with nothing loaded, and after
  // loading scene 1. The second that follows gives the shown one time to close.
  ASSERT_EQ(run(R"({"scene": "Ads", "steps": [
    {"call": {"static": "CAWrapper"}, "op": "showInterstitial", "args": [1], "print": true},
    {"call": {"static": "CAWrapper"}, "op": "init", "args": ["key", "Promo", "device-1"]},
    {"call": {"static": "CAWrapper"}, "op": "showInterstitial", "args": [1], "print": true},
    {"call": {"static": "CAWrapper"}, "op": "loadInterstitialForScene", "args": [1]},
    {"call": {"static": "CAWrapper"}, "op": "sendStatsOnPause", "args": ["device-1"]},
    {"call": {"static": "CAWrapper"}, "op": "showInterstitial", "args": [1], "print": true},
    {"seconds": 1},
    {"print": {"field": "Promo", "component": "TestPromoListener", "name": "heard"}},
    {"print": "host"}]})"),
            "");
  // Three show results, the listener's text and the host's record; the other calls have no "print"
  // and so add no line.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["returned"], false);
  EXPECT_EQ(lines[1]["returned"], false);  // nothing readied for scene 1 yet
  EXPECT_EQ(lines[2]["returned"], true);
  EXPECT_EQ(lines[3]["value"], "closed;");
  // The first show, made before init, is absent: the wrapper refused it without asking the host.
  // Init takes two calls, and its arguments arrive in another order than the script's, with the
  // activity added: key, device, activity, object name.
  EXPECT_EQ(lines[4]["host"], Json::parse(R"([
    {"target": "mission.promo.CrossPromotion", "method": "instance", "args": []},
    {"target": "CrossPromotion", "method": "init",
     "args": ["\"key\"", "\"device-1\"", "activity", "\"Promo\""]},
    {"target": "CrossPromotion", "method": "showInterstitial", "args": ["1"]},
    {"target": "CrossPromotion", "method": "loadInterstitialForScene", "args": ["1"]},
    {"target": "CrossPromotion", "method": "sendStatsOnPause", "args": ["\"device-1\""]},
    {"target": "CrossPromotion", "method": "showInterstitial", "args": ["1"]}])"));

  // A plug-in whose init answers false: the wrapper stays uninitialised.
  ASSERT_EQ(run(R"({"scene": "Ads", "steps": [{"host": {"promo_init": false}},
    {"call": {"static": "CAWrapper"}, "op": "init", "args": ["key", "Promo", "device-1"]},
    {"call": {"static": "CAWrapper"}, "op": "loadInterstitialForScene", "args": [2]},
    {"call": {"static": "CAWrapper"}, "op": "showInterstitial", "args": [2], "print": true}]})"),
            "");
  // The load and the init print nothing, so the one line is the show's result.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["returned"], false);
}

}  // namespace
}  // namespace app
