// The cross-promotion wrapper against a plug-in class on a real Java VM:
// nothing reaches the plug-in before init, init's argument order, and
// failures that reach the caller.

#include "game/ads/CAWrapper.h"

#include <gtest/gtest.h>

#include "platform/host/host_bridge.h"
#include "platform/host/jni/jni_host.h"
#include "tests/platform/host/jni/java_vm.h"
#include "tests/support/engine_fixture.h"

namespace engine::testing {
namespace {

constexpr const char* kPlugin = "mission/promo/CrossPromotion";

// Each test starts from a reset wrapper, a plug-in that accepts init and an empty call record.
// Static Java fields last as long as their class, so the answer and throw flags are set again here
// rather than trusted from the previous test.
class CAWrapperTest : public EngineTest {
 protected:
  CAWrapperTest() {
    call_static_void("mission/test/TestActivity", "install");
    set_static_bool(kPlugin, "initAnswer", true);
    set_static_bool(kPlugin, "initThrows", false);
    engine().service<HostBridge>().set_host(std::make_unique<JniHost>(test_java_vm()));
    CAWrapper::ResetForTests();
    // Taking the calls also empties the record, so the strings compared below hold only what the
    // test itself caused.
    take_calls(kPlugin);
  }
  ~CAWrapperTest() override { CAWrapper::ResetForTests(); }
};

TEST_F(CAWrapperTest, NothingReachesThePluginBeforeInit) {
  EXPECT_FALSE(CAWrapper::showInterstitial(1));
  CAWrapper::loadInterstitialForScene(1);
  CAWrapper::sendStatsOnPause("device-1");
  CAWrapper::initialize("key");
  // The wrapper answers this one by itself: true before init, even for a negative scene, and
  // without a recorded call.
  EXPECT_TRUE(CAWrapper::hasInterstitialForScene(-5));
  EXPECT_EQ(take_calls(kPlugin), "");
  EXPECT_TRUE(engine().service<HostBridge>().calls().empty());
}

TEST_F(CAWrapperTest, InitPassesTheDeviceBeforeTheActivityAndTheObjectNameLast) {
  CAWrapper::init("app-key", "PromoReceiver", "device-7");
  EXPECT_TRUE(CAWrapper::initialized);
  // The caller passes key, object name, device; Java receives key, device, activity, object name.
  // The activity shows in the record as true.
  EXPECT_EQ(take_calls(kPlugin), "instance|init:app-key,device-7,true,PromoReceiver");
  EXPECT_TRUE(CAWrapper::showInterstitial(3));
  EXPECT_FALSE(CAWrapper::showInterstitial(0));  // the plug-in's own answer
  CAWrapper::loadInterstitialForScene(2);
  CAWrapper::sendStatsOnPause("device-7");
  EXPECT_EQ(take_calls(kPlugin),
            "showInterstitial:3|showInterstitial:0|loadInterstitialForScene:2|"
            "sendStatsOnPause:device-7");
}

TEST_F(CAWrapperTest, APluginThatAnswersFalseGetsNoInterstitialRequests) {
  CAWrapper::init("app-key", "PromoReceiver", "device-7");
  // The first init succeeded, so a false flag afterwards proves that the second answer replaced
  // the first.
  set_static_bool(kPlugin, "initAnswer", false);
  CAWrapper::init("app-key", "PromoReceiver", "device-7");
  EXPECT_FALSE(CAWrapper::initialized);
  take_calls(kPlugin);
  // This false comes from the wrapper: the record below holds no showInterstitial entry.
  EXPECT_FALSE(CAWrapper::showInterstitial(3));
  CAWrapper::loadInterstitialForScene(4);  // does not look at the answer
  EXPECT_EQ(take_calls(kPlugin), "loadInterstitialForScene:4");
}

TEST_F(CAWrapperTest, FailuresReachTheCallerAndLeaveInitializedAsItWas) {
  set_static_bool(kPlugin, "initThrows", true);
  try {
    CAWrapper::init("bad-key", "PromoReceiver", "device-7");
    ADD_FAILURE() << "init did not fail";
  } catch (const HostError& e) {
    // The Java exception's message must survive the crossing into HostError.
    EXPECT_NE(std::string(e.what()).find("unknown application key"), std::string::npos);
  }
  EXPECT_FALSE(CAWrapper::initialized);
  // With no host at all the failure reaches the caller the same way.
  engine().service<HostBridge>().set_host(nullptr);
  EXPECT_THROW(CAWrapper::init("app-key", "PromoReceiver", "device-7"), HostError);
  EXPECT_FALSE(CAWrapper::initialized);
}

}  // namespace
}  // namespace engine::testing
