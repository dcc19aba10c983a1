// The game clock, fixed steps, delayed calls and routines on it.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/data/registry.h"
#include "platform/time/routine.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class Ticker : public Component {
 public:
  int fixed = 0;
  std::vector<std::pair<std::string, double>> calls;
  void on_fixed_update() override { ++fixed; }
  void A() { calls.emplace_back("A", Time::time()); }
  void B() { calls.emplace_back("B", Time::time()); }
  void Say(std::string what) { calls.emplace_back(what, Time::time()); }
  // Cancels the calls of B still waiting, those due in this same frame too.
  void StopB() {
    calls.emplace_back("StopB", Time::time());
    cancel_invoke("B");
  }
  static void describe(ClassBuilder<Ticker>& c) {
    c.op("A", &Ticker::A);
    c.op("B", &Ticker::B);
    c.op("Say", &Ticker::Say);
    c.op("StopB", &Ticker::StopB);
  }
};
ENGINE_REGISTER_COMPONENT_AS(Ticker, "TestTicker");

class ClockTest : public testing::EngineTest {
 protected:
  Ticker& ticker() {
    if (!ticker_) ticker_ = engine().create_object("T").add_component<Ticker>();
    return *ticker_;
  }
  Ticker* ticker_ = nullptr;
};

struct ScaleCase {
  float scale;
  int frames;
  int expected_steps;
};

TEST_F(ClockTest, FixedStepsFollowScaledTime) {
  const ScaleCase cases[] = {
      {1.0f, 100, 50},     // 1 s of 0.01 s frames: 50 steps of 0.02 s
      {0.0f, 100, 0},      // paused: none
      {0.01f, 10000, 50},  // slow motion: a hundred times fewer
  };
  for (const ScaleCase& c : cases) {
    make_engine();
    ticker_ = nullptr;
    Ticker& t = ticker();
    engine().clock().set_time_scale(c.scale);
    engine().run_frames(c.frames, 0.01f);
    EXPECT_NEAR(t.fixed, c.expected_steps, 1) << "scale " << c.scale;
  }
}

TEST_F(ClockTest, OneLongFrameCannotSpiral) {
  Ticker& t = ticker();
  engine().step(10.0f);
  EXPECT_LE(t.fixed, static_cast<int>(Clock::kMaxFrameStep / Clock::kFixedStep) + 1);
  EXPECT_NEAR(engine().clock().real_time(), 10.0, 1e-9);
}

TEST_F(ClockTest, GameTimeCountsFromStartAcrossScenesAndStandsStillWhenPaused) {
  write_scene("One", R"({"objects": [{"name": "X"}]})");
  engine().run_frames(50, 0.02f);
  ASSERT_EQ(engine().load_scene_now("One"), "");
  EXPECT_NEAR(engine().clock().time(), 1.0, 1e-6);
  engine().clock().set_time_scale(0);
  engine().run_frames(50, 0.02f);
  EXPECT_NEAR(engine().clock().time(), 1.0, 1e-6);
  EXPECT_NEAR(engine().clock().real_time(), 2.0, 1e-6);
}

TEST_F(ClockTest, DelayedCallsRunInDueOrder) {
  Ticker& t = ticker();
  t.invoke("B", 0.3f);
  t.invoke("A", 0.1f);
  t.invoke("B", 0.1f);  // same time as A: in the order scheduled
  engine().run_frames(20, 0.02f);
  ASSERT_EQ(t.calls.size(), 3u);
  EXPECT_EQ(t.calls[0].first, "A");
  EXPECT_EQ(t.calls[1].first, "B");
  EXPECT_NEAR(t.calls[1].second, 0.1, 1e-6);
  EXPECT_NEAR(t.calls[2].second, 0.3, 1e-6);
}

// Equal due times run in the order they were scheduled, whatever the delay
// and whenever it was asked for: calls and routines alike, and also when the
// time lies far ahead (beyond a minute) or falls inside one frame.
TEST_F(ClockTest, EqualDueTimesRunInTheOrderScheduled) {
  Ticker& t = ticker();
  using Calls = std::vector<std::pair<std::string, double>>;
  auto waiter = [](Calls& out, double seconds, std::string name) -> Routine {
    co_await wait_seconds(seconds);
    out.emplace_back(name, Time::time());
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& c : t.calls) out.push_back(c.first);
    t.calls.clear();
    return out;
  };
  // Frames of 0.125 s keep every sum exact, so the due times are equal.
  t.invoke("B", 100.0f);                         // due at 100
  t.start_routine(waiter(t.calls, 100, "r1"));   // due at 100, after that B
  t.invoke("A", 0.5f);                           // due at 0.5
  engine().run_frames(2, 0.125f);                // now 0.25
  t.start_routine(waiter(t.calls, 0.25, "r2"));  // due at 0.5, after A
  t.invoke("B", 0.25f);                          // due at 0.5, after r2
  t.invoke("A", 0.125f);                         // due at 0.375, before them all
  engine().run_frames(8, 0.125f);                // now 1.25
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "A", "r2", "B"}));
  t.invoke("A", 98.75f);  // due at 100, after r1
  t.start_routine(waiter(t.calls, 98.75, "r3"));
  engine().run_seconds(99, 0.125f);  // now 100.25
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "r1", "A", "r3"}));
}

// Times a few milliseconds apart, asked for latest first, that fall due in
// one frame still run soonest first.
TEST_F(ClockTest, CloseDueTimesAskedForOutOfOrderRunSoonestFirst) {
  Ticker& t = ticker();
  t.invoke("B", 0.502f);
  t.invoke("A", 0.501f);
  t.invoke("Say", 0.5f, std::string("first"));
  engine().run_frames(6, 0.125f);
  ASSERT_EQ(t.calls.size(), 3u);
  EXPECT_EQ(t.calls[0].first, "first");
  EXPECT_EQ(t.calls[1].first, "A");
  EXPECT_EQ(t.calls[2].first, "B");
}

// Arguments reach their calls whatever order they run in, also when their
// places are reused; a call may cancel others due in the same frame.
TEST_F(ClockTest, CallsKeepTheirArgumentsAndCanCancelLaterOnesOfTheirFrame) {
  Ticker& t = ticker();
  // Frames of 0.125 s keep every sum exact, so the due times are equal.
  t.invoke("Say", 0.75f, std::string("third"));
  t.invoke("Say", 0.251953125f, std::string("soon after"));  // within 1/256 s of the next
  t.invoke("Say", 0.25f, std::string("first"));
  t.invoke("A", 0.5f);
  t.invoke("Say", 0.5f, std::string("second"));
  t.invoke("Say", 0.501953125f, std::string("just after"));  // not yet due in the frame at 0.5
  t.invoke("Say", 20.0f, std::string("far"));                // beyond the wheel's reach
  engine().run_frames(4, 0.125f);                            // now 0.5
  t.invoke("Say", 0.25f, std::string("again"));              // takes a freed place; due with third
  t.invoke("StopB", 0.25f);
  t.invoke("B", 0.25f);  // due with StopB, after it: cancelled
  engine().run_frames(2, 0.125f);
  EXPECT_FALSE(t.is_invoking("B"));
  EXPECT_TRUE(t.is_invoking("Say"));
  engine().run_seconds(20, 0.125f);
  std::vector<std::string> names;
  for (const auto& c : t.calls) names.push_back(c.first);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "soon after", "A", "second", "just after",
                                             "third", "again", "StopB", "far"}));
  EXPECT_EQ(engine().scheduler().pending_call_count(), 0u);
}

// A cancelled call stays cancelled while it waits: when it moves from beyond
// the wheel into it, and when its bucket is sorted and put back in part.
TEST_F(ClockTest, CancelledCallsStayCancelledWhileTheyWait) {
  Ticker& t = ticker();
  t.invoke("B", 20.0f);    // beyond the wheel's reach
  t.invoke("B", 0.253f);   // one bucket of 1/256 s, out of order...
  t.invoke("A", 0.2505f);  // ...with these
  t.invoke("B", 0.2502f);
  t.cancel_invoke("B");
  engine().run_frames(2, 0.125f);  // now 0.25: the bucket is due in part
  engine().run_seconds(21, 0.125f);
  ASSERT_EQ(t.calls.size(), 1u);
  EXPECT_EQ(t.calls[0].first, "A");
  EXPECT_EQ(engine().scheduler().pending_call_count(), 0u);
}

TEST_F(ClockTest, RemovedOwnerDropsItsCalls) {
  Ticker& t = ticker();
  t.invoke("A", 0.1f);
  engine().destroy(t.game_object());
  engine().run_frames(10, 0.02f);  // nothing runs on a removed component
  EXPECT_EQ(engine().scheduler().pending_call_count(), 0u);
}

TEST_F(ClockTest, AWaitEndsOnTheFirstFrameItsTimeHasPassed) {
  // Types one character now and one every 0.1 s after a first wait of 0.01 s.
  std::vector<double> typed;
  ticker().start_routine([](std::vector<double>& out) -> Routine {
    co_await wait_seconds(0.01);
    for (int i = 0; i < 5; ++i) {
      out.push_back(Time::time());
      co_await wait_seconds(0.1);
    }
  }(typed));
  engine().run_frames(100, 0.01f);
  ASSERT_EQ(typed.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(typed[i], 0.01 + 0.1 * i, 1e-6) << i;
}

TEST_F(ClockTest, RealTimeWaitRunsWhilePausedAndScaledWaitDoesNot) {
  double real_done = -1, scaled_done = -1;
  ticker().start_routine([](double& out) -> Routine {
    co_await wait_real_seconds(2);
    out = Time::real_time();
  }(real_done));
  ticker().start_routine([](double& out) -> Routine {
    co_await wait_seconds(2);
    out = Time::real_time();
  }(scaled_done));
  engine().clock().set_time_scale(0);
  engine().run_frames(150, 0.02f);
  EXPECT_NEAR(real_done, 2.0, 1e-6);
  EXPECT_EQ(scaled_done, -1);
}

TEST_F(ClockTest, StoppingRoutinesKeepsDelayedCalls) {
  int resumed = 0;
  ticker().start_routine([](int& n) -> Routine {
    co_await wait_seconds(0.1);
    ++n;
  }(resumed));
  ticker().invoke("A", 0.1f);
  ticker().stop_all_routines();
  engine().run_frames(10, 0.02f);
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(ticker().calls.size(), 1u);
}

TEST_F(ClockTest, WaitUntilASceneLoadFinishes) {
  write_scene("Next", R"({"objects": [{"name": "Arrived"}]})");
  std::shared_ptr<SceneLoad> load;
  bool resumed = false;
  GameObject& keeper = engine().create_object("Keeper");
  engine().keep_across_loads(keeper);
  auto* t = keeper.add_component<Ticker>();
  t->start_routine([](Engine& e, std::shared_ptr<SceneLoad>& l, bool& r) -> Routine {
    co_await next_frame();  // ask from inside a frame, as a button would
    l = e.load_scene_async("Next");
    co_await wait_until([&l] { return l->done; });
    r = true;
  }(engine(), load, resumed));
  engine().step(0.02f);
  ASSERT_TRUE(load);
  EXPECT_EQ(engine().find("Arrived"), nullptr);  // the old scene runs on meanwhile
  engine().step(0.02f);
  EXPECT_NE(engine().find("Arrived"), nullptr);
  EXPECT_TRUE(load->done);
  EXPECT_FALSE(load->failed);
  engine().step(0.02f);
  EXPECT_TRUE(resumed);
  EXPECT_NE(engine().find("Keeper"), nullptr);  // kept across the load
  EXPECT_EQ(engine().active_scene_name(), "Next");
  EXPECT_EQ(engine().active_scene_index(), 0);
}

// A screen controller that leaves its scene: its routine waits on the load
// that removes it.
class Leaver : public Component {
 public:
  void on_start() override { start_routine(Leave()); }
  Routine Leave() {
    auto load = engine().load_scene_async("Next");
    auto done = [load] { return load->done; };
    co_await wait_until(done);
  }
};
ENGINE_REGISTER_COMPONENT_AS(Leaver, "TestLeaver");

TEST_F(ClockTest, ARoutineWaitingOnTheLoadThatRemovesItsOwnerGoesCleanly) {
  write_scene("First",
              R"({"objects": [{"name": "Menu", "components": [{"type": "TestLeaver"}]}]})");
  write_scene("Next", R"({"objects": [{"name": "Arrived"}]})");
  ASSERT_EQ(engine().load_scene_now("First"), "");
  engine().run_frames(4, 0.02f);
  EXPECT_NE(engine().find("Arrived"), nullptr);
  EXPECT_EQ(engine().scheduler().live_routine_count(), 0u);
}

}  // namespace
}  // namespace engine
