// The host on a real Java VM started in this process: every advertising call
// by name, the answer from a Java thread, failures turned into errors that
// leave no Java exception behind, and references released over many calls.

#include "platform/host/jni/jni_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "game/ads/AdEmpty.h"
#include "game/ads/AdvertisingSystem.h"
#include "platform/host/host_bridge.h"
#include "tests/platform/host/jni/java_vm.h"
#include "tests/support/engine_fixture.h"

namespace engine::testing {
namespace {

// Runs the advertising calls and JniHost itself against a test activity inside a real Java VM.
// Each test sets the activity's static fields, makes calls from C++, then compares the text that
// take_calls returns with what the activity should have seen. Those static fields outlive a test
// because the VM lasts as long as the process, so the fixture sets its starting values again each
// time. Answers sent from a Java thread are waited for by running engine frames until they show up
// or ten seconds pass.
constexpr const char* kActivity = "mission/test/TestActivity";

class JniHostTest : public EngineTest {
 protected:
  // The activity is installed and its answers are set before the host exists. The closing
  // take_calls throws away anything recorded so far, so a test's first comparison sees only its
  // own calls.
  JniHostTest() {
    call_static_void(kActivity, "install");
    set_static_string(kActivity, "rewardAnswer", "Reward");
    set_static_string(kActivity, "platformName", "OPPO");
    auto owned = std::make_unique<JniHost>(test_java_vm());
    // The raw pointer is taken before the move, since `owned` is null once the bridge has the
    // host.
    host_ = owned.get();
    engine().service<HostBridge>().set_host(std::move(owned));
    take_calls(kActivity);
  }
  // AdEmpty keeps its channel and instance in statics, which would otherwise carry over into the
  // next test. This body runs before the EngineTest destructor, so the engine still exists here.
  ~JniHostTest() override {
    AdEmpty::ForgetChannelForTests();
    AdEmpty::Instance.reset();
  }
  HostBridge& bridge() { return engine().service<HostBridge>(); }

  // Not owned: valid only while the bridge keeps the host it was given.
  JniHost* host_ = nullptr;
};

TEST_F(JniHostTest, EveryAdvertisingCallReachesTheActivityByName) {
  // What the activity saw for each call; the banner throws inside the host
  // and the mobile-type method is missing: both are swallowed.
  struct Case {
    const char* name;
    std::function<void()> call;
    // Exact text expected from take_calls; empty when the call never reaches a Java method.
    const char* seen;
  };
  const Case cases[] = {
      {"KaiPing", AdvertisingSystem::ADShowKaiPing, "ADShowKaiPing"},
      {"Banner", AdvertisingSystem::ADShowBanner, "ADShowBanner"},
      {"Reward", [] { AdvertisingSystem::ADShowReward("Reward"); }, "ADShowReward:Reward"},
      {"Native", AdvertisingSystem::ADShowNative, "ADShowNative"},
      {"IntervalTime", AdvertisingSystem::ADShowNative_IntervalTime, "ADShowNative_IntervalTime"},
      {"IntervalNumber", AdvertisingSystem::ADShowNative_IntervalNumber,
       "ADShowNative_IntervalNumber"},
      {"ChaPing", AdvertisingSystem::ADShowChaPing, "ADShowChaPing"},
      {"Quit", AdvertisingSystem::ADShowQuit, "ADShowQuit"},
      {"MoreExciting", AdvertisingSystem::ADShowMoreExciting, "MoreExciting"},
      {"MobileType", AdvertisingSystem::ADShowMobileType, ""},
      {"Privacy", AdvertisingSystem::YinSiZhengCe, "YinSiZhengCe"},
      {"EnableBanner", [] { AdEmpty::Request("Btn_EnableShowBanner"); }, "EnableShowBanner"},
      {"DisableBanner", [] { AdEmpty::Request("Btn_DisableShowBanner"); }, "DisableShowBanner"},
      {"CloseNative", [] { AdEmpty::Request("Btn_CloseNativeAd"); }, "DestroyNativeAd"},
  };
  set_static_string(kActivity, "rewardAnswer", nullptr);
  GameObject& holder = engine().create_object("AdManager");
  holder.add_component<AdEmpty>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    EXPECT_EQ(take_calls(kActivity), c.seen);
    // With an exception pending, most JNI functions may not be called, so one left here would
    // spoil the cases that follow.
    EXPECT_FALSE(host_->exception_pending());
  }
  const auto& calls = bridge().calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().method, "DestroyNativeAd");
  bool banner_failed = false, mobile_missing = false;
  // The callers above saw no error, so the bridge's call log is where the two failures can be
  // checked. Should a method appear twice, its last entry decides the flag.
  for (const HostCall& c : calls) {
    if (c.method == "ADShowBanner")
      banner_failed = c.error.find("banner service down") != std::string::npos;
    if (c.method == "ADShowMobileType")
      mobile_missing = c.error.find("no method") != std::string::npos;
  }
  EXPECT_TRUE(banner_failed);
  EXPECT_TRUE(mobile_missing);
}

TEST_F(JniHostTest, TheRewardAnswerComesBackFromAJavaThreadOnTheMainThread) {
  GameObject& holder = engine().create_object("AdManager");
  AdEmpty* ads = holder.add_component<AdEmpty>();
  EXPECT_EQ(AdEmpty::CurrentPlatform(), AdEmpty::platformName::OPPO);  // read from the activity
  int granted = 0;
  const std::thread::id main = std::this_thread::get_id();
  bool on_main = false;
  ads->ShowRewardPanel("", [&] {
    ++granted;
    on_main = std::this_thread::get_id() == main;
  });
  EXPECT_EQ(take_calls(kActivity), "ADShowReward:Reward");
  // The answer comes at an unknown moment, so each turn sleeps 5 ms and then runs a frame, which
  // gives this thread the chance to run the callback. The deadline turns a lost answer into a
  // failed check instead of a hang.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (granted == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    frames(1);
  }
  EXPECT_EQ(granted, 1);
  EXPECT_TRUE(on_main);
  // The callback is used up by one answer, so a second answer could not grant the reward again.
  EXPECT_FALSE(ads->onReward);
}

TEST_F(JniHostTest, FailuresBecomeErrorsAndLeaveNoJavaExceptionPending) {
  const HostRef activity = host_->current_activity();
  EXPECT_EQ(activity->describe(), "mission.test.TestActivity");
  EXPECT_EQ(host_->static_string_field(activity, "platformName"), "OPPO");
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* error;  // part of the message
  };
  // Lookup goes by name, argument types and result type together. ADShowReward takes a string and
  // ADShowKaiPing returns void, so asking with no arguments or for an Int finds no method,
  // although both names exist.
  const Case cases[] = {
      {"missing method", [&] { host_->call(activity, "ADShowMobileType", {}, HostType::Void); },
       "no method ADShowMobileType()"},
      {"wrong arguments", [&] { host_->call(activity, "ADShowReward", {}, HostType::Void); },
       "no method ADShowReward()"},
      {"wrong result", [&] { host_->call(activity, "ADShowKaiPing", {}, HostType::Int); },
       "no method ADShowKaiPing()"},
      {"thrown inside", [&] { host_->call(activity, "ADShowBanner", {}, HostType::Void); },
       "java.lang.IllegalStateException: banner service down"},
      {"missing field", [&] { host_->static_string_field(activity, "channel"); },
       "java.lang.NoSuchFieldError"},
      {"missing class",
       [&] { host_->call_static("mission.NoSuchPlugin", "instance", {}, HostType::Object); },
       "java.lang.ClassNotFoundException: mission.NoSuchPlugin"},
      {"no activity",
       [&] {
         // Kept as the last case because it takes the current activity away; the earlier cases use
         // the handle fetched at the start.
         call_static_void(kActivity, "uninstall");
         host_->current_activity();
       },
       "no current activity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_FALSE(host_->exception_pending());
  }
  // The activity handle taken before still works.
  host_->call(activity, "ADShowKaiPing", {}, HostType::Void);
  // Only calls that entered Java are recorded: the banner, which throws after being noted, and the
  // final ADShowKaiPing. The attempt that asked for an Int left no entry.
  EXPECT_EQ(take_calls(kActivity), "ADShowBanner|ADShowKaiPing");
}

// This thread never returns into Java, so the VM does not free its local references by itself; the
// host has to release them call by call.
TEST_F(JniHostTest, TenThousandCallsKeepNoReferenceToWhatTheyPassed) {
  // A string argument left as a local reference stays reachable; the test
  // activity keeps only weak references to what it was given.
  set_static_string(kActivity, "rewardAnswer", nullptr);
  const HostRef activity = host_->current_activity();
  for (int i = 0; i < 10000; ++i) {
    // The number makes every argument a separate Java string, so each can be tracked on its own.
    host_->call(activity, "ADShowReward", {"Reward" + std::to_string(i)}, HostType::Void);
    // True for 100 of the 10000 turns, which gives 200 failing calls: half throw inside Java, half
    // find no method.
    if (i % 100 == 0) {  // the failing path releases its references too
      EXPECT_THROW(host_->call(activity, "ADShowBanner", {}, HostType::Void), HostError);
      EXPECT_THROW(host_->call(activity, "Missing", {i}, HostType::Void), HostError);
    }
  }
  take_calls(kActivity);
  JNIEnv* env = test_env();
  jclass c = env->FindClass(kActivity);
  const jint reachable =
      env->CallStaticIntMethod(c, env->GetStaticMethodID(c, "reachableArguments", "()I"));
  env->DeleteLocalRef(c);
  EXPECT_EQ(reachable, 0);
}

// A JNIEnv belongs to one thread, and a fresh std::thread has none until it is attached to the VM.
TEST_F(JniHostTest, AThreadNewToTheVmIsAttachedForItsCalls) {
  std::string error;
  std::thread other([&] {
    try {
      host_->call(host_->current_activity(), "ADShowQuit", {}, HostType::Void);
    } catch (const HostError& e) {
      // Carried out as text because an exception leaving a thread's function ends the process.
      error = e.what();
    }
  });
  // Joining first makes it safe to read `error` and means the call has finished before the record
  // is taken.
  other.join();
  EXPECT_EQ(error, "");
  EXPECT_EQ(take_calls(kActivity), "ADShowQuit");
}

TEST_F(JniHostTest, AMessageForAMissingObjectIsReportedAndTheNextOneArrives) {
  GameObject& holder = engine().create_object("AdManager");
  AdEmpty* ads = holder.add_component<AdEmpty>();
  int granted = 0;
  ads->onReward = [&] { ++granted; };
  set_static_string(kActivity, "answerTarget", "Nobody");
  AdvertisingSystem::ADShowReward("Reward");
  // The fixture does not set this field, so the change also keeps "Nobody" from reaching later
  // tests.
  set_static_string(kActivity, "answerTarget", "AdManager");
  AdvertisingSystem::ADShowReward("Reward");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits for both outcomes: the logged complaint about the first answer and the reward from the
  // second.
  auto both_arrived = [&] {
    return granted == 1 && log_.contains("no active object named \"Nobody\"");
  };
  while (!both_arrived() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    frames(1);
  }
  EXPECT_EQ(granted, 1);
  EXPECT_TRUE(log_.contains("no active object named \"Nobody\""));
}

}  // namespace
}  // namespace engine::testing
