// A body's fields as the runner reads and sets them: what is printed is what
// the physics world holds now, and what is set moves the body from the next
// step on.

#include <gtest/gtest.h>

#include "app/runner/scenario_runner.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/physics/rigid_body.h"
#include "tests/app/run_and_read.h"
#include "tests/support/engine_fixture.h"

namespace app {
namespace {

using engine::Json;

// Gives its body a push, as a launcher gives a projectile its impulse.
class Pusher : public engine::Component {
 public:
  void Push(float forward) {
    game_object().get_component<engine::RigidBody>()->add_force(engine::Vec3(0, 0, forward),
                                                                engine::ForceMode::Impulse);
  }
  static void describe(engine::ClassBuilder<Pusher>& c) { c.op("Push", &Pusher::Push); }
};
ENGINE_REGISTER_COMPONENT_AS(Pusher, "TestPusher");

class RunnerBodyTest : public ::testing::Test {
 protected:
  RunnerBodyTest() {
    engine::Log::set_echo(false);
    dir_.write("scenes/build.json", R"({"scenes": ["Range"]})");
    // Far apart, so that nothing touches.
    dir_.write("scenes/Range.json", R"({"objects": [
      {"name": "Resting", "position": [0, 0, 0],
       "components": [{"type": "Rigidbody", "useGravity": false}]},
      {"name": "Falling", "position": [100, 0, 0], "components": [{"type": "Rigidbody"}]},
      {"name": "Pushed", "position": [200, 0, 0],
       "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "TestPusher"}]}]})");
  }
  ~RunnerBodyTest() override { engine::Log::set_echo(true); }

  std::string run(const Json& steps) {
    return testing::run_and_read({dir_.path(), std::nullopt},
                                 Json{{"scene", "Range"}, {"steps", steps}}, lines);
  }
  static Json print_field(const std::string& path, const char* name) {
    return Json{{"print", {{"field", path}, {"component", "Rigidbody"}, {"name", name}}}};
  }
  static Json set_field(const std::string& path, const char* name, const Json& value) {
    return Json{{"set", path}, {"component", "Rigidbody"}, {"name", name}, {"value", value}};
  }

  engine::testing::TempDir dir_;
  std::vector<Json> lines;
};

TEST_F(RunnerBodyTest, FieldsReadAndSetTheLiveBody) {
  struct Case {
    const char* body;
    float vy, vz;  // velocity after 0.2 s of play (gravity 9.81 down)
  };
  const Case cases[] = {{"Resting", 0, 0}, {"Falling", -1.962f, 0}, {"Pushed", 0, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string b = c.body;
    const Json steps = Json::array({
        Json{{"call", "Pushed"}, {"component", "TestPusher"}, {"op", "Push"}, {"arg", 40}},
        Json{{"frames", 10}, {"dt", 0.02}},
        print_field(b, "velocity"),  // 0
        // Set: the body goes at 5 along x and spins, gravity off.
        set_field(b, "useGravity", false),
        set_field(b, "velocity", Json::array({5, 0, 0})),
        set_field(b, "angularVelocity", Json::array({0, 2, 0})),
        Json{{"print", {{"transform", b}}}},  // 1
        Json{{"frames", 10}, {"dt", 0.02}},
        Json{{"print", {{"transform", b}}}},  // 2
        print_field(b, "velocity"),           // 3
        print_field(b, "angularVelocity"),    // 4
        // Kinematic: physics stops moving it.
        set_field(b, "isKinematic", true),
        Json{{"frames", 10}, {"dt", 0.02}},
        Json{{"print", {{"transform", b}}}},  // 5
        print_field(b, "isKinematic"),        // 6
        // Dynamic again with gravity: it falls.
        set_field(b, "isKinematic", false),
        set_field(b, "useGravity", true),
        Json{{"frames", 10}, {"dt", 0.02}},
        print_field(b, "velocity"),  // 7
        print_field(b, "useGravity"),
    });
    ASSERT_EQ(run(steps), "");
    ASSERT_EQ(lines.size(), 9u);
    const Json& v = lines[0]["value"];
    EXPECT_NEAR(v[1].get<double>(), c.vy, 0.05);
    EXPECT_NEAR(v[2].get<double>(), c.vz, 0.05);

    const Json& before = lines[1]["position"];
    const Json& after = lines[2]["position"];
    EXPECT_NEAR(after[0].get<double>() - before[0].get<double>(), 1.0, 0.05);  // 5 u/s for 0.2 s
    EXPECT_NEAR(after[1].get<double>(), before[1].get<double>(), 1e-3);
    EXPECT_NEAR(after[2].get<double>(), before[2].get<double>(), 1e-3);
    EXPECT_EQ(lines[3]["value"], Json::array({5.0, 0.0, 0.0}));
    EXPECT_NEAR(lines[4]["value"][1].get<double>(), 2.0, 0.05);  // less its angular drag

    EXPECT_EQ(lines[5]["position"], lines[2]["position"]);
    EXPECT_EQ(lines[6]["value"], true);
    EXPECT_LT(lines[7]["value"][1].get<double>(), -1.5);
    EXPECT_EQ(lines[8]["value"], true);
  }
}

}  // namespace
}  // namespace app
