// Clips played by the animator: sampling at known times, poses set on a
// figure's parts, blends by a parameter, cross-fades, layers, and clip files.

#include "platform/anim/animation_clip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/data/prefab.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// A leg swinging 30 degrees forward and back about x, lifting at mid-cycle;
// an arm whose position only moves.
const char* kSwing = R"({"length": 1, "loop": true, "tracks": [
  {"path": "Model/Leg", "rotation": [[0, 30, 0, 0], [0.5, -30, 0, 0]],
                        "position": [[0, 0, 1, 0], [0.5, 0, 1.2, 0]]},
  {"path": "Model/Arm", "position": [[0.25, 1, 0, 0], [0.75, 2, 0, 0]]}]})";

// Degrees about x, within -180..180.
float pitch(const Quat& q) {
  const float x = euler_from_quat(q).x;
  return x > 180 ? x - 360 : x;
}

TEST(AnimationClipTest, SampledAtKnownTimes) {
  const AnimationClip loop = read_animation_clip(Json::parse(kSwing));
  AnimationClip once = loop;
  once.loop = false;
  struct Case {
    const AnimationClip* clip;
    float time;
    float leg_pitch, leg_height, arm_x;
  } cases[] = {
      {&loop, 0, 30, 1, 1.5f},         // the arm at 0 is half way back from its last key
      {&loop, 0.25f, 0, 1.1f, 1},      // half way between the leg's keys
      {&loop, 0.5f, -30, 1.2f, 1.5f},  // on a key
      {&loop, 0.75f, 0, 1.1f, 2},      // from the last key back to the first
      {&loop, 1.25f, 0, 1.1f, 1},      // the next cycle
      {&once, 0.75f, -30, 1.2f, 2},    // a clip that does not loop holds its last key
      {&once, 0.1f, 18, 1.04f, 1},     // and its first before it
      {&once, 5, -30, 1.2f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("time " + std::to_string(c.time) + (c.clip->loop ? " looping" : " once"));
    Quat q;
    Vec3 p, arm;
    ASSERT_TRUE(c.clip->sample_rotation(c.clip->tracks[0], c.time, q));
    ASSERT_TRUE(c.clip->sample_position(c.clip->tracks[0], c.time, p));
    ASSERT_TRUE(c.clip->sample_position(c.clip->tracks[1], c.time, arm));
    EXPECT_NEAR(pitch(q), c.leg_pitch, 1e-3);
    EXPECT_NEAR(p.y, c.leg_height, 1e-5);
    EXPECT_NEAR(arm.x, c.arm_x, 1e-5);
  }
  Quat unused;
  EXPECT_FALSE(loop.sample_rotation(loop.tracks[1], 0, unused));  // the arm only moves
}

TEST(AnimationClipTest, FaultsNameTheEntry) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"length": 0, "tracks": []})", "length: must be greater than 0"},
      {R"({"tracks": [{"path": "A", "rotation": [[0.5, 0, 0, 0], [0.2, 1, 0, 0]]}]})",
       "tracks[0] \"A\".rotation[1]: time 0.2 is not after 0.5"},
      {R"({"length": 1, "tracks": [{"path": "A", "position": [[2, 0, 0, 0]]}]})",
       "tracks[0] \"A\".position[0]: time 2 is outside the clip's 0..1"},
      {R"({"tracks": [{"path": "A", "position": [[0, 0, 0]]}]})",
       "tracks[0] \"A\".position[0]: expected [time, x, y, z]"},
      {R"({"tracks": [{"path": "A"}, {"path": "A"}]})", "tracks[1] \"A\": the path has a track"},
      {R"({"tracks": [{"path": "A", "scale": []}]})", "tracks[0]: unknown key \"scale\""},
  };
  for (const Case& c : cases) {
    try {
      read_animation_clip(Json::parse(c.json));
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

class ClipPlaybackTest : public testing::EngineTest {
 protected:
  // A figure: Body with Model/Leg and Model/Arm; `controller` is the
  // animator's, with the swing available as the inline clip "Swing".
  Animator& figure(const std::string& controller_json) {
    GameObject& body = engine().create_object("Body");
    GameObject& model = engine().create_object("Model");
    model.set_parent(&body, false);
    leg_ = &engine().create_object("Leg");
    leg_->set_parent(&model, false);
    leg_->transform().set_local_position(Vec3(0.2f, 0.9f, 0));
    arm_ = &engine().create_object("Arm");
    arm_->set_parent(&model, false);
    arm_->transform().set_local_position(Vec3(0.4f, 1.4f, 0));
    Animator* a = body.add_component<Animator>();
    Json c = Json::parse(controller_json);
    if (!c.contains("clips")) c["clips"] = Json::object();
    c["clips"]["Swing"] = Json::parse(kSwing);
    a->set_controller(read_animator_controller(c));
    return *a;
  }
  GameObject* leg_ = nullptr;
  GameObject* arm_ = nullptr;
};

TEST_F(ClipPlaybackTest, AStatePosesThePartsItsClipNamesAndOthersRest) {
  Animator& a = figure(R"({"states": [{"name": "Walk", "motion": "Swing"},
                                      {"name": "Stand"}],
    "transitions": [{"to": "Stand", "conditions": [{"parameter": "Stop", "mode": "true"}]}]})");
  frames(25);  // 0.5 s
  EXPECT_NEAR(pitch(leg_->transform().local_rotation()), -30, 0.01);
  EXPECT_NEAR(leg_->transform().local_position().y, 1.2f, 1e-4);
  // The arm's clip moves only its position; its rotation keeps the scene's.
  EXPECT_NEAR(arm_->transform().local_position().x, 1.5f, 1e-4);
  EXPECT_FLOAT_EQ(a.state_length(), 1);  // from the clip
  a.set_bool("Stop", true);
  frames(1);
  EXPECT_EQ(leg_->transform().local_position(), Vec3(0.2f, 0.9f, 0));
  EXPECT_EQ(arm_->transform().local_position(), Vec3(0.4f, 1.4f, 0));
  EXPECT_NEAR(pitch(leg_->transform().local_rotation()), 0, 1e-4);
}

TEST_F(ClipPlaybackTest, ABlendMixesItsClipsByTheParameter) {
  Animator& a = figure(R"({
    "clips": {"Still": {"length": 2, "tracks": [{"path": "Model/Leg",
                                                  "position": [[0, 0, 0, 0]],
                                                  "rotation": [[0, 0, 0, 0]]}]}},
    "states": [{"name": "Move", "motion": {"blend": "Forward", "points": [
      {"at": 0, "motion": "Still"}, {"at": 1, "motion": "Swing"}]}}]})");
  // Cycles: Still lasts 2 s and Swing 1 s; a quarter of the way it is 1.75 s.
  a.set_float("Forward", 0.25f);
  frames(1, 0);
  EXPECT_FLOAT_EQ(a.state_length(), 1.75f);
  frames(35, 0.025f);  // half a cycle: the swing's pose at 0.5 s
  EXPECT_NEAR(leg_->transform().local_position().y, 0.25f * 1.2f, 1e-4);
  EXPECT_NEAR(pitch(leg_->transform().local_rotation()), 0.25f * -30, 0.05);
  // Outside the points the end points hold alone.
  a.set_float("Forward", 3);
  frames(1, 0);
  EXPECT_FLOAT_EQ(a.state_length(), 1);
  EXPECT_NEAR(leg_->transform().local_position().y, 1.2f, 1e-4);
}

TEST_F(ClipPlaybackTest, AStateChangeCrossFades) {
  Animator& a = figure(R"({
    "clips": {"Up": {"tracks": [{"path": "Model/Leg", "position": [[0, 0, 3, 0]]}]}},
    "states": [{"name": "Walk", "motion": "Swing"}, {"name": "Up", "motion": "Up"}],
    "transitions": [{"to": "Up", "duration": 0.2,
                     "conditions": [{"parameter": "Jump", "mode": "trigger"}]}]})");
  frames(25);  // the swing at 0.5 s: height 1.2
  a.set_trigger("Jump");
  frames(5);  // 0.1 s into a 0.2 s fade; the swing has run on to 0.6 s (height 1.16)
  EXPECT_EQ(a.current_state(), "Up");
  EXPECT_NEAR(leg_->transform().local_position().y, 0.5f * 1.16f + 0.5f * 3, 1e-3);
  frames(5);
  EXPECT_NEAR(leg_->transform().local_position().y, 3, 1e-4);
  frames(5);
  EXPECT_NEAR(leg_->transform().local_position().y, 3, 1e-4);
}

TEST_F(ClipPlaybackTest, ALayerPosesItsPartsOverTheBaseByItsWeight) {
  Animator& a = figure(R"({
    "clips": {"Aim": {"tracks": [{"path": "Model/Arm", "position": [[0, 5, 0, 0]]}]}},
    "states": [{"name": "Walk", "motion": "Swing"}],
    "layers": [{"name": "Upper", "states": [{"name": "None"}, {"name": "Aim", "motion": "Aim"}],
                "transitions": [{"from": "None", "to": "Aim",
                                 "conditions": [{"parameter": "Aim", "mode": "true"}]}]}]})");
  a.set_layer_weight(1, 0.5f);
  frames(25);  // the base: the arm at 1.5, the leg at 1.2
  EXPECT_NEAR(arm_->transform().local_position().x, 1.5f, 1e-4);
  a.set_bool("Aim", true);
  frames(1);  // the swing at 0.52 s: the arm at 1.54
  EXPECT_EQ(a.layer_state(1), "Aim");
  EXPECT_NEAR(arm_->transform().local_position().x, 0.5f * 1.54f + 0.5f * 5, 1e-3);
  EXPECT_NEAR(leg_->transform().local_position().y, 1.2f - 0.2f * 0.04f, 1e-3);
  a.set_layer_weight(1, 0);
  frames(1);
  EXPECT_NEAR(arm_->transform().local_position().x, 1.58f, 1e-3);
}

TEST_F(ClipPlaybackTest, ClipFilesServeScenesAndCopiesAndABadOneIsNamed) {
  dir_.write("anim/Swing.json", kSwing);
  write_template("Walker", R"({"name": "Walker",
    "components": [{"type": "Animator", "controller": {
      "clips": {"Lift": {"loop": false, "tracks": [{"path": "Model/Arm",
                                                    "position": [[0, 0, 3, 0]]}]}},
      "states": [{"name": "Walk", "motion": {"blend": "Forward", "points": [
                   {"at": 0, "motion": "Swing"}, {"at": 2, "motion": "Lift"}]}},
                 {"name": "Halt", "length": 0.5}],
      "transitions": [{"to": "Halt", "duration": 0.3,
                       "conditions": [{"parameter": "Stop", "mode": "true"}]}],
      "layers": [{"name": "Upper", "states": [{"name": "Lift", "motion": "Lift"}]}]}}],
    "children": [{"name": "Model", "children": [{"name": "Leg"}, {"name": "Arm"}]}]})");
  const Prefab walker = load_prefab(engine(), "Walker");
  GameObject* copy = engine().instantiate(walker, Vec3(0), identity_rotation(), nullptr);
  ASSERT_NE(copy, nullptr);
  frames(25);
  EXPECT_NEAR(copy->find("Model/Leg")->transform().local_position().y, 1.2f, 1e-4);
  // A copy of the copy (written back and read again) plays the same clip.
  GameObject* again = engine().instantiate(*copy, Vec3(0), identity_rotation(), nullptr);
  frames(25);
  EXPECT_NEAR(again->find("Model/Leg")->transform().local_position().y, 1.2f, 1e-4);
  EXPECT_EQ(write_animator_controller(again->get_component<Animator>()->controller()).dump(),
            write_animator_controller(copy->get_component<Animator>()->controller()).dump());

  dir_.write("anim/Limp.json",
             R"({"tracks": [{"path": "Model/Leg", "rotation": [[0, 0, 0, 0], [0, 1, 0, 0]]}]})");
  write_scene("Limping", R"({"objects": [{"name": "Walker", "components": [{"type": "Animator",
    "controller": {"states": [{"name": "Walk", "motion": "Limp"}]}}]}]})");
  const std::string error = engine().load_scene_now("Limping");
  EXPECT_NE(error.find((dir_.path() / "anim" / "Limp.json").string()), std::string::npos) << error;
  EXPECT_NE(error.find("tracks[0] \"Model/Leg\".rotation[1]: time 0 is not after 0"),
            std::string::npos)
      << error;
  write_scene("Lost", R"({"objects": [{"name": "Walker", "components": [{"type": "Animator",
    "controller": {"states": [{"name": "Walk", "motion": "Nowhere"}]}}]}]})");
  EXPECT_NE(engine().load_scene_now("Lost").find("no clip \"Nowhere\""), std::string::npos);
}

// Clip files are real files inside the clips folder: a link out of it, or
// a file in a linked folder outside, is refused; a link within it is fine.
TEST_F(ClipPlaybackTest, ClipFilesAreRealFilesInsideTheirFolder) {
  namespace fs = std::filesystem;
  const fs::path outside = dir_.write("secret/Out.json", kSwing);
  dir_.write("secret/more/Deep.json", kSwing);
  const fs::path anim = dir_.path() / "anim";
  dir_.write("anim/Swing.json", kSwing);
  fs::create_symlink(outside, anim / "Linked.json");
  fs::create_symlink(anim / "Swing.json", anim / "Alias.json");
  fs::create_symlink(dir_.path() / "secret" / "more", anim / "more");
  struct Case {
    const char* clip;
    bool loads;
  };
  for (const Case c : {Case{"Swing", true}, Case{"Alias", true}, Case{"Linked", false},
                       Case{"more/Deep", false}}) {
    SCOPED_TRACE(c.clip);
    write_scene("Uses", std::string(R"({"objects": [{"name": "Walker", "components": [
      {"type": "Animator", "controller": {"states": [{"name": "Walk", "motion": ")") +
                            c.clip + R"("}]}}]}]})");
    const std::string error = engine().load_scene_now("Uses");
    if (c.loads) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find("leads outside the clips folder"), std::string::npos) << error;
    }
  }
}

TEST_F(ClipPlaybackTest, APathWithoutAnObjectIsReportedOnceAndSkipped) {
  figure(R"({"clips": {"Odd": {"tracks": [{"path": "Model/Tail", "position": [[0, 1, 1, 1]]},
                                           {"path": "Model/Leg", "position": [[0, 0, 2, 0]]}]}},
             "states": [{"name": "S", "motion": "Odd"}]})");
  frames(3);
  EXPECT_EQ(leg_->transform().local_position(), Vec3(0, 2, 0));
  EXPECT_TRUE(log_.contains("no part \"Model/Tail\""));
}

}  // namespace
}  // namespace engine
