// The animator: parameters, damping, triggers and transitions, root motion
// with its callback, animation events, and the controller read from scenes.

#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include "platform/anim/animation_system.h"
#include "platform/core/engine.h"
#include "platform/data/registry.h"
#include "platform/math/interpolation.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Steps an engine frame by frame and checks an Animator by its states, its parameters, the deltas
// MotionTaker collects and the calls StepReceiver writes to journal(). The journal is one static
// vector shared by the whole program, so the fixture's constructor clears it before each test.
// body() builds the usual object from kController, while the faulty controllers and the ordering
// test come in through scene files. Parameters read back at once, but transitions wait for a
// frame, so the tests set, step and then read.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Receives animation events by name.
class StepReceiver : public Component {
 public:
  void LeftFoot() { journal().push_back("LeftFoot"); }
  void RightFoot(int n) { journal().push_back("RightFoot " + std::to_string(n)); }
  void Land() { journal().push_back("Land"); }
  static void describe(ClassBuilder<StepReceiver>& c) {
    c.op("LeftFoot", &StepReceiver::LeftFoot);
    c.op("RightFoot", &StepReceiver::RightFoot);
    c.op("Land", &StepReceiver::Land);
  }
};
ENGINE_REGISTER_COMPONENT(StepReceiver);

// Takes root motion itself, as the locomotion code does.
class MotionTaker : public Component {
 public:
  std::vector<Vec3> deltas;
  std::vector<float> yaw_changes;
  // Reads the deltas from the Animator on the same object, which must have one, and moves nothing
  // itself. A body that stays put therefore shows that the animator left the motion to this
  // component.
  void on_root_motion() override {
    auto* a = game_object().get_component<Animator>();
    deltas.push_back(a->delta_position());
    yaw_changes.push_back(euler_from_quat(a->delta_rotation()).y);
  }
};

// Grounded lists its 0.75 event before its 0.25 one, so the expected journal shows that events
// fire by time and not by place in the list. Death, Rev and Dead are named in conditions alone;
// the tests still use Dead as a bool and the other two as triggers. A transition without "from"
// can be taken from any state.
const char* kController = R"({
  "parameters": [{"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"}],
  "states": [
    {"name": "Grounded", "length": 1, "locomotion": true, "walkSpeed": 1, "runSpeed": 3,
     "turnSpeed": 90,
     "events": [{"time": 0.75, "function": "RightFoot", "argument": 2},
                {"time": 0.25, "function": "LeftFoot"}]},
    {"name": "Rev", "length": 0.5, "loop": false,
     "events": [{"time": 1, "function": "Land"}]},
    {"name": "Death", "length": 1.2, "loop": false},
    {"name": "Dead", "loop": false}],
  "transitions": [
    {"to": "Death", "conditions": [{"parameter": "Death", "mode": "trigger"}]},
    {"to": "Dead", "conditions": [{"parameter": "Dead", "mode": "true"}]},
    {"from": "Grounded", "to": "Rev", "conditions": [{"parameter": "Rev", "mode": "trigger"}]},
    {"from": "Rev", "to": "Grounded", "exitTime": 1},
    {"from": "Dead", "to": "Grounded", "conditions": [{"parameter": "Dead", "mode": "false"}]}],
  "defaultState": "Grounded"})";

class AnimatorTest : public testing::EngineTest {
 protected:
  AnimatorTest() { journal().clear(); }

  // A body with an animator running kController, facing +Z at the origin.
  Animator& body(bool with_taker = false) {
    GameObject& o = engine().create_object("Body");
    if (with_taker) taker_ = o.add_component<MotionTaker>();
    o.add_component<StepReceiver>();
    Animator* a = o.add_component<Animator>();
    a->set_controller(read_animator_controller(Json::parse(kController)));
    return *a;
  }
  MotionTaker* taker_ = nullptr;
};

// Runs the same spring beside the animator and compares them after each step. 30 steps of 0.02 s
// make 0.6 s, six times the smoothing time, enough to pass 0.95 without going over 1.
TEST_F(AnimatorTest, DampedFloatFollowsTheSpringAndPlainSetsAreImmediate) {
  Animator& a = body();
  float expected = 0, velocity = 0;
  for (int i = 0; i < 30; ++i) {
    a.set_float("Forward", 1, 0.1f, 0.02f);
    // velocity carries over from step to step, so the two agree only if the animator also keeps a
    // speed for the parameter between calls.
    expected = smooth_damp(expected, 1, velocity, 0.1f, 0.02f);
    ASSERT_FLOAT_EQ(a.get_float("Forward"), expected);
    ASSERT_LE(a.get_float("Forward"), 1.0f);
  }
  EXPECT_GT(a.get_float("Forward"), 0.95f);
  const float before = a.get_float("Forward");
  a.set_float("Forward", 0, 0.1f, 0);  // a zero-length step changes nothing
  EXPECT_EQ(a.get_float("Forward"), before);
  a.set_float("Forward", -0.5f);
  EXPECT_EQ(a.get_float("Forward"), -0.5f);
  // A plain set drops the spring's speed: damping starts afresh.
  a.set_float("Forward", -0.5f, 0.1f, 0.02f);
  // The value already equals the target, so only leftover speed could move it; staying at exactly
  // -0.5 shows there is none.
  EXPECT_EQ(a.get_float("Forward"), -0.5f);
}

TEST_F(AnimatorTest, ParametersReadBackAndWrongTypesAreRefused) {
  Animator& a = body();
  EXPECT_FALSE(a.get_bool("Shoot"));  // unknown reads as false
  a.set_bool("Shoot", true);
  frames(3);
  EXPECT_TRUE(a.get_bool("Shoot"));
  a.set_integer("Ammo", 3);
  EXPECT_EQ(a.get_integer("Ammo"), 3);
  a.set_float("Dead", 1);  // "Dead" is a bool
  EXPECT_FALSE(a.get_bool("Dead"));
  EXPECT_TRUE(log_.contains("set_float of bool parameter \"Dead\" ignored"));
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionTakesIt) {
  Animator& a = body();
  a.play("Death");
  a.set_trigger("Rev");  // only Grounded leaves on "Rev"
  frames(5);
  EXPECT_TRUE(a.get_bool("Rev"));
  EXPECT_EQ(a.current_state(), "Death");
  // The trigger set during Death is still waiting. One frame in Grounded takes the transition to
  // Rev and clears it, which get_bool can show because it reads triggers too.
  a.play("Grounded");
  frames(1);
  EXPECT_EQ(a.current_state(), "Rev");
  EXPECT_FALSE(a.get_bool("Rev"));
  a.set_trigger("Death");
  a.reset_trigger("Death");
  frames(1);
  EXPECT_NE(a.current_state(), "Death");
}

TEST_F(AnimatorTest, DeathAndTransformationStates) {
  Animator& a = body();
  EXPECT_EQ(a.current_state(), "Grounded");
  a.set_trigger("Rev");
  frames(1);
  EXPECT_EQ(a.current_state(), "Rev");
  frames(25);  // 0.5 s cycle, then back on its exit time
  EXPECT_EQ(a.current_state(), "Grounded");
  // Land sits at point 1 of Rev, the same point as the exit. The count of one checks that leaving
  // neither skips the event nor fires it twice.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "Land"), 1);

  a.set_trigger("Death");
  frames(1);
  EXPECT_EQ(a.current_state(), "Death");
  frames(100);  // an any-state transition never re-enters its own target
  EXPECT_EQ(a.current_state(), "Death");
  // 100 frames are 2 s, well past Death's 1.2 s. The state does not loop, so its time stops at 1
  // instead of running on to about 1.67.
  EXPECT_FLOAT_EQ(a.normalized_time(), 1.0f);

  a.set_bool("Dead", true);
  frames(1);
  EXPECT_EQ(a.current_state(), "Dead");
  a.set_bool("Dead", false);
  frames(1);
  EXPECT_EQ(a.current_state(), "Grounded");
}

TEST_F(AnimatorTest, RootMotionIsForwardTimesSpeedScaledByPlaybackAndTakenByTheCallback) {
  Animator& a = body(/*with_taker=*/true);
  // Turned away from +Z so that forward motion must show up on x and leave z at zero; deltas given
  // in the body's own axes would fail.
  a.game_object().transform().set_euler_angles({0, 90, 0});  // facing +X
  // want_ground_speed is in units per second. For Forward 0.5 the speed is half way between walk 1
  // and run 3, which is 2, then scaled by 0.5 to give 1, so a 0.02 s frame moves 0.02.
  struct Case {
    float forward, speed, want_ground_speed;
  } cases[] = {
      {1, 1, 3},            // full stick: run speed
      {1, 0.8f, 3 * 0.8f},  // playback speed scales it
      {0.5f, 1, 0.5f * 2},  // half way between walk and run
      {0, 1, 0},
  };
  for (const auto& c : cases) {
    taker_->deltas.clear();
    a.set_float("Forward", c.forward);
    a.set_speed(c.speed);
    frames(1, 0.02f);
    ASSERT_EQ(taker_->deltas.size(), 1u);  // once per frame
    EXPECT_NEAR(taker_->deltas[0].x, c.want_ground_speed * 0.02f, 1e-5f) << c.forward;
    EXPECT_NEAR(taker_->deltas[0].z, 0, 1e-5f);
  }
  // The taker owns the motion: the animator left the body where it was.
  EXPECT_NEAR(glm::length(a.transform().position()), 0, 1e-6f);

  a.set_speed(1);
  a.set_float("Forward", 0);
  a.set_float("Turn", -1);
  frames(1, 0.02f);
  // Turn at -1 gives -1.8 degrees in one frame. The Euler angle may come back as 358.2;
  // delta_angle goes the short way round, so both forms pass.
  EXPECT_NEAR(delta_angle(0, taker_->yaw_changes.back()), -90 * 0.02f, 1e-3f);
}

TEST_F(AnimatorTest, AnimatorMovesTheBodyItselfOnlyWhenAskedAndWhenEnabled) {
  Animator& a = body();
  a.set_float("Forward", 1);
  a.set_float("Turn", 1);
  // The body walks an arc, so its straight distance from the origin falls a little short of the
  // 0.6 path: over 18 degrees the chord is about 0.598, within the tolerance.
  frames(10, 0.02f);
  // 0.2 s at 3 units/s while turning at 90 deg/s.
  EXPECT_NEAR(glm::length(a.transform().position()), 0.6f, 0.01f);
  EXPECT_NEAR(a.transform().euler_angles().y, 18, 1e-3f);

  a.transform().set_position(Vec3(0));
  a.set_apply_root_motion(false);
  frames(1, 0.02f);
  EXPECT_EQ(a.transform().position(), Vec3(0));
  EXPECT_NEAR(glm::length(a.delta_position()), 0.06f, 1e-5f);  // still readable

  a.set_apply_root_motion(true);
  a.set_enabled(false);
  const float cycle = a.normalized_time();
  frames(5, 0.02f);
  EXPECT_EQ(a.transform().position(), Vec3(0));
  EXPECT_EQ(a.normalized_time(), cycle);
}

TEST_F(AnimatorTest, EventsFireAtTheirPointsOfEachCycle) {
  Animator& a = body();
  frames(100, 0.02f);  // two 1 s cycles
  const std::vector<std::string> two_cycles = {"LeftFoot", "RightFoot 2", "LeftFoot",
                                               "RightFoot 2"};
  EXPECT_EQ(journal(), two_cycles);
  journal().clear();
  a.set_speed(0);
  frames(100, 0.02f);
  EXPECT_TRUE(journal().empty());
  // 8 times 0.25 s is 2 s, two whole cycles in one step, so each point must be counted per cycle
  // crossed, not once per frame.
  a.set_speed(8);
  frames(1, 0.25f);  // two cycles in one frame still give each point once per cycle
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "LeftFoot"), 2);
}

TEST_F(AnimatorTest, LayerWeightsAndPose) {
  Animator& a = body();
  // Layer 0 is the base and stays at weight 1 whatever is set. Layer 1 starts at 0, and its 1.5
  // below is clamped to 1.
  EXPECT_EQ(a.get_layer_weight(0), 1);
  EXPECT_EQ(a.get_layer_weight(1), 0);
  a.set_layer_weight(1, 1.5f);
  EXPECT_EQ(a.get_layer_weight(1), 1);
  a.set_layer_weight(0, 0);
  EXPECT_EQ(a.get_layer_weight(0), 1);
  a.set_layer_weight(4, 1);
  EXPECT_TRUE(log_.contains("no layer 4"));

  a.set_float("Forward", 0.5f);
  // 12 frames reach 0.24 of the 1 s cycle, just short of the quarter; the 0.01 tolerance covers
  // the gap.
  frames(12, 0.02f);  // a quarter cycle: legs at full forward swing
  const AnimatorPose p = a.pose();
  EXPECT_EQ(p.state, "Grounded");
  EXPECT_NEAR(p.limb_swing, 0.5f, 0.01f);
  EXPECT_EQ(p.upper_body_weight, 1);
}

TEST_F(AnimatorTest, ControllerLoadsFromSceneSurvivesCopiesAndBadOnesFailTheLoad) {
  write_scene("S", std::string(R"({"objects": [{"name": "Soldier", "components": [
      {"type": "StepReceiver"},
      {"type": "Animator", "speed": 0.5, "layerWeights": [1, 0.25], "controller": )") +
                       kController + "}]}]}");
  ASSERT_EQ(engine().load_scene_now("S"), "");
  GameObject* soldier = engine().find("Soldier");
  GameObject* copy = engine().instantiate(*soldier, Vec3(5, 0, 0), identity_rotation());
  ASSERT_NE(copy, nullptr);
  // The copy must carry over the speed and layer weights like the original; both reaching Death in
  // one frame shows that it has the controller too.
  for (GameObject* o : {soldier, copy}) {
    auto* a = o->get_component<Animator>();
    EXPECT_EQ(a->speed(), 0.5f);
    EXPECT_EQ(a->get_layer_weight(1), 0.25f);
    a->set_trigger("Death");
  }
  frames(1);
  EXPECT_EQ(soldier->get_component<Animator>()->current_state(), "Death");
  EXPECT_EQ(copy->get_component<Animator>()->current_state(), "Death");

  // Messages name the place or the word at fault. The last case differs from the real key
  // walkSpeed only in the case of one letter, so keys must match exactly.
  struct Bad {
    const char* controller;
    const char* message;
  } bad[] = {
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "B", "exitTime": 1}]})",
       "transitions[0].to: no state \"B\""},
      {R"({"states": [{"name": "A", "length": 0}]})", "states[0].length"},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "A",
           "conditions": [{"parameter": "Speed", "mode": "faster"}]}]})",
       "unknown mode \"faster\""},
      {R"({"parameters": [{"name": "Dead", "type": "bool"}], "states": [{"name": "A"}],
           "transitions": [{"to": "A", "conditions": [{"parameter": "Dead", "mode": "greater"}]}]})",
       "does not apply to bool parameter \"Dead\""},
      {R"({"states": [{"name": "A", "walkspeed": 2}]})", "unknown key \"walkspeed\""},
  };
  for (const auto& b : bad) {
    write_scene("Bad", std::string(R"({"objects": [{"name": "X", "components": [
        {"type": "Animator", "controller": )") +
                           b.controller + "}]}]}");
    const std::string error = engine().load_scene_now("Bad");
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
    EXPECT_NE(error.find("controller"), std::string::npos) << error;
  }
  EXPECT_NE(engine().find("Soldier"), nullptr);  // the running scene stayed
}

TEST_F(AnimatorTest, AnimatorsRunInSceneOrder) {
  // Two bodies whose events log their names; the one earlier in the scene
  // runs first whichever was enabled last.
  write_scene("S", std::string(R"({"objects": [
      {"name": "First", "components": [{"type": "StepReceiver"}, {"type": "Animator",
        "controller": {"states": [{"name": "S", "events": [{"time": 0, "function": "Land"}]}]}}]},
      {"name": "Second", "components": [{"type": "StepReceiver"}, {"type": "Animator",
        "controller": {"states": [{"name": "S", "events": [{"time": 0, "function": "LeftFoot"}]}]}}]}]})"));
  ASSERT_EQ(engine().load_scene_now("S"), "");
  // Going off and on again makes First the last one enabled, so an order by time of enabling would
  // put LeftFoot before Land.
  engine().find("First")->set_active(false);
  engine().find_by_path("First")->set_active(true);
  frames(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Land", "LeftFoot"}));
  EXPECT_EQ(engine().service<AnimationSystem>().animator_count(), 2u);
}

}  // namespace
}  // namespace engine
