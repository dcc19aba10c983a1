// Scene files: what they can say, and how bad ones fail whole.

#include "platform/data/scene_loader.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// A component with one field for each kind of value the tests put in a scene file: numbers, text,
// a vector, lists, references to objects and components, and a template. The defaults differ from
// what EveryKindOfValue writes, so a field the loader skipped would be noticed.
class Sample : public Component {
 public:
  int count = 0;
  float speed = 0;
  bool armed = false;
  std::string message;
  Vec3 offset{0};
  std::vector<float> rates;
  std::vector<Ref<GameObject>> waypoints;
  Ref<GameObject> target;
  Ref<Sample> partner;
  Prefab bullet;
  bool firedOnce = false;
  static void describe(ClassBuilder<Sample>& c) {
    // Registered as state, not as a field: the loader knows the name but refuses to set it, and
    // its message differs from the one for an unknown field.
    c.state("firedOnce", &Sample::firedOnce);
    c.field("count", &Sample::count)
        .field("speed", &Sample::speed)
        .field("armed", &Sample::armed)
        .field("message", &Sample::message)
        .field("offset", &Sample::offset)
        .field("rates", &Sample::rates)
        .field("waypoints", &Sample::waypoints)
        .field("target", &Sample::target)
        .field("partner", &Sample::partner)
        .field("bullet", &Sample::bullet);
  }
};
// Scene files and error messages use this registered name, not the class name, so the JSON texts
// below must say "TestSample".
ENGINE_REGISTER_COMPONENT_AS(Sample, "TestSample");

class SceneLoaderTest : public testing::EngineTest {
 protected:
  // The template has to exist before a scene with "bullet": "Bullet" is loaded, so it is written
  // for every test here.
  SceneLoaderTest() { write_template("Bullet", R"({"name": "Bullet", "tag": "Bullet"})"); }
};

TEST_F(SceneLoaderTest, EveryKindOfValue) {
  // Level refers to its own child and to Other, which comes later in the file, so references must
  // resolve whatever the order of objects. Other is inactive and its component disabled, and both
  // must still be found.
  write_scene("Good", R"({"objects": [
    {"name": "Level", "tag": "Finish", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "TestSample", "count": -7, "speed": 2.5, "armed": true,
                     "message": "任务：到达标记地点", "offset": [0, 1.5, 0], "rates": [1, 0.5],
                     "waypoints": ["Level/A", "Other"], "target": "Other",
                     "partner": "Other", "bullet": "Bullet"}],
     "children": [{"name": "A"}]},
    {"name": "Other", "active": false, "components": [{"type": "TestSample", "enabled": false}]}]})");
  // load_scene_now returns the error text, empty on success. The assertion stops the test before
  // it looks up objects that a failed load would not have made.
  ASSERT_EQ(engine().load_scene_now("Good"), "");
  GameObject* level = engine().find_by_path("Level");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->tag(), "Finish");
  EXPECT_EQ(level->layer(), 9);
  const Sample* s = level->get_component<Sample>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->count, -7);
  EXPECT_FLOAT_EQ(s->speed, 2.5f);
  EXPECT_TRUE(s->armed);
  EXPECT_EQ(s->message, "任务：到达标记地点");
  EXPECT_EQ(s->offset, Vec3(0, 1.5f, 0));
  EXPECT_EQ(s->rates, (std::vector<float>{1, 0.5f}));
  ASSERT_EQ(s->waypoints.size(), 2u);
  // Waypoints are written as paths from the top of the scene, so "Level/A" is the first child of
  // Level.
  EXPECT_EQ(s->waypoints[0].get(), level->child(0));
  GameObject* other = engine().find_by_path("Other");
  EXPECT_EQ(s->target.get(), other);
  // The file names only the object. Because the field is a Ref<Sample>, the loader picks that
  // object's Sample component.
  EXPECT_EQ(s->partner.get(), other->get_component<Sample>());
  EXPECT_FALSE(other->get_component<Sample>()->enabled());
  EXPECT_EQ(s->bullet.name(), "Bullet");
  // Rotation is written in degrees and read back as an angle, so it is compared within a tolerance
  // and not exactly.
  EXPECT_NEAR(level->transform().euler_angles().y, 90, 1e-3);
}

// One scene text that must be refused. The text in what only labels the case in a failure report.
struct BadFile {
  const char* what;
  const char* json;
  const char* message_part;  // the message must name where the fault is
};

// Survivor marks the running scene. Each bad load must return an error and leave both that object
// and the active scene name as they were.
TEST_F(SceneLoaderTest, BadFilesFailWholeAndTheRunningSceneStays) {
  write_scene("Running", R"({"objects": [{"name": "Survivor"}]})");
  ASSERT_EQ(engine().load_scene_now("Running"), "");
  // Each text breaks one rule, and most messages must give the place as well as the fault: a
  // nested object is named by its path, X/Y. Some values are chosen for what a careless conversion
  // would do. 3000000000 is whole but above 2147483647, and 18446744073709551615 cut to 32 bits
  // would pass as -1. Layer 32 is the first past the range, and 3e38 fits a float but no int. A
  // reference may be a path or null, so a "$handle" object is refused whatever numbers it holds.
  const BadFile cases[] = {
      {"malformed", R"({"objects": [ {"name": "X" ]})", "malformed JSON"},
      {"no objects", R"({"things": []})", "unknown key \"things\""},
      {"unknown type", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
       "object \"X\", component \"Nope\": unknown component type"},
      {"unknown field",
       R"({"objects": [{"name": "X", "children": [{"name": "Y", "components": [{"type": "TestSample", "cuont": 1}]}]}]})",
       "object \"X/Y\", component \"TestSample\", field \"cuont\": unknown field"},
      {"run-time state",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "firedOnce": true}]}]})",
       "field \"firedOnce\": run-time state, not settable from a scene file"},
      {"wrong type int",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "count": 1.5}]}]})",
       "field \"count\": expected a whole number"},
      {"int out of range",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "count": 3000000000}]}]})",
       "field \"count\": expected a whole number in 32-bit range"},
      {"wrong type bool",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "armed": 1}]}]})",
       "field \"armed\": expected true or false"},
      {"wrong vector",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "offset": [1, 2]}]}]})",
       "field \"offset\": expected an array of 3 numbers"},
      {"bad list element",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "rates": [1, "fast"]}]}]})",
       "field \"rates\": element 1: expected a number"},
      {"unknown reference",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "target": "X/Missing"}]}]})",
       "field \"target\": no object at path \"X/Missing\""},
      {"reference without the component",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "partner": "Y"}]}, {"name": "Y"}]})",
       "field \"partner\": object \"Y\" has no TestSample component"},
      {"unknown template",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "bullet": "Nope"}]}]})",
       "field \"bullet\": no template \"Nope\""},
      {"template path escape",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "bullet": "../scenes/Running"}]}]})",
       "is not a plain name"},
      {"bad layer", R"({"objects": [{"name": "X", "layer": 32}]})",
       "field \"layer\": expected a whole number from 0 to 31"},
      {"no name", R"({"objects": [{"tag": "Enemy"}]})", "needs a non-empty \"name\""},
      {"unknown object key", R"({"objects": [{"name": "X", "colour": 1}]})",
       "object \"X\": unknown key \"colour\""},
      {"number beyond a double", R"({"objects": [{"name": "X", "position": [1e400, 0, 0]}]})",
       "a number is out of range"},
      {"unsigned that would wrap",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "count": 18446744073709551615}]}]})",
       "field \"count\": expected a whole number in 32-bit range"},
      {"handle from a file",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "target": {"$handle": [1, 1]}}]}]})",
       "field \"target\": expected an object path or null"},
      {"handle of floats from a file",
       R"({"objects": [{"name": "X", "components": [{"type": "TestSample", "target": {"$handle": [1.5e30, 2]}}]}]})",
       "field \"target\": expected an object path or null"},
      {"particle storage beyond reason",
       R"({"objects": [{"name": "X", "components": [{"type": "ParticleSystem", "main": {"maxParticles": 2147483647}}]}]})",
       "maxParticles: must be from 0 to"},
      {"particle rate beyond an int",
       R"({"objects": [{"name": "X", "components": [{"type": "ParticleSystem", "emission": {"rateOverTime": 3e38}}]}]})",
       "rateOverTime: must be from 0 to"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    // The same file is overwritten for each case, so every pass must read it afresh from disk.
    write_scene("Bad", c.json);
    const std::string error = engine().load_scene_now("Bad");
    EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
    EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;  // names the file
    EXPECT_NE(engine().find("Survivor"), nullptr);
    EXPECT_EQ(engine().active_scene_name(), "Running");
  }
  EXPECT_NE(engine().load_scene_now("NotInTheBuildList").find("unknown scene"), std::string::npos);
  // Only Survivor may be left. The checks in the loop look for Survivor alone, so objects leaked
  // by any of the failed loads would show up in this count.
  EXPECT_EQ(engine().object_count(), 1u);  // nothing half-loaded stayed behind
}

// Depth is data: a tree nested past the limit is refused as the file's
// error instead of running the loader (or the parser) out of stack.
TEST_F(SceneLoaderTest, NestingPastTheLimitIsTheFilesError) {
  write_scene("Running", R"({"objects": [{"name": "Survivor"}]})");
  ASSERT_EQ(engine().load_scene_now("Running"), "");
  // Builds a chain of objects, each the only child of the one before, with Leaf at the bottom.
  // Each step adds two JSON levels, the object and its children array, and the outer object, the
  // objects array and Leaf add three more. So nested(100) is 203 levels deep, inside the limit of
  // 256, and nested(10000) is 20003. A raised depth must keep 2 * depth + 3 within the limit to
  // load.
  const auto nested = [](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += R"({"name": "N", "children": [)";
      close += "]}";
    }
    return R"({"objects": [)" + open + R"({"name": "Leaf"})" + close + "]}";
  };
  write_scene("Deep", nested(10000));
  // The message speaks of JSON levels, not of objects in the tree, so the limit is reached at
  // about half as many nested children.
  EXPECT_NE(engine().load_scene_now("Deep").find("nested deeper than 256 levels"),
            std::string::npos);
  EXPECT_NE(engine().find("Survivor"), nullptr);
  // A tree well inside the limit still loads whole.
  write_scene("Deep", nested(100));
  ASSERT_EQ(engine().load_scene_now("Deep"), "");
  EXPECT_NE(engine().find("Leaf"), nullptr);
}

TEST_F(SceneLoaderTest, AsyncLoadOfABadSceneReportsAndKeepsTheScene) {
  write_scene("Running", R"({"objects": [{"name": "Survivor"}]})");
  // This text is well-formed JSON. It fails only when the component type is looked up, so the
  // error comes from building the scene and not from parsing.
  write_scene("Broken", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
  ASSERT_EQ(engine().load_scene_now("Running"), "");
  auto load = engine().load_scene_async("Broken");
  // The asynchronous load is carried through while frames run, so the test steps three of them
  // before looking at the result.
  engine().run_frames(3, 0.02f);
  // done means the load has ended, not that it worked. A caller has to look at failed as well, and
  // error then holds the reason.
  EXPECT_TRUE(load->done);
  EXPECT_TRUE(load->failed);
  EXPECT_NE(load->error.find("unknown component type"), std::string::npos);
  EXPECT_NE(engine().find("Survivor"), nullptr);
}

}  // namespace
}  // namespace engine
