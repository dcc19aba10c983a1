// What an effect leaves behind: a mark on the ground lies flat on the fixed
// ground below it, through the body the burst struck, and is not left
// hanging in the air.

#include "platform/particles/remains.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/data/prefab.h"
#include "platform/math/rotation.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class RemainsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    write_template("Mark", R"({"name": "Mark", "components": []})");
    write_template("Burst", R"({"name": "Burst", "components": [
        {"type": "Remains", "prefab": "Mark", "seconds": 5, "onGround": true}]})");
    write_scene("Road", R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Soldier", "layer": 8, "position": [0, 1, 0], "components": [
        {"type": "Rigidbody", "useGravity": false, "isKinematic": true},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8}]}]})");
    ASSERT_EQ(engine().load_scene_now("Road"), "");
    frames(2);
  }
  GameObject* mark() { return engine().find("Mark"); }
  void burst(const Vec3& at, const Quat& facing) {
    engine().instantiate(load_prefab(engine(), "Burst"), at, facing);
    frames(1);
  }
};

TEST_F(RemainsTest, AMarkLiesFlatOnTheGroundUnderTheBodyTheBurstStruck) {
  // Just over the soldier's head, tilted and turned: the cast meets him first.
  burst(Vec3(0, 2.2f, 0), quat_from_euler(Vec3(30, 90, 10)));
  GameObject* left = mark();
  ASSERT_NE(left, nullptr);
  EXPECT_NEAR(left->transform().position().y, 0, 0.02f);
  EXPECT_NEAR(glm::dot(left->transform().up(), Vec3(0, 1, 0)), 1, 1e-4f);
  EXPECT_NEAR(left->transform().forward().x, 1, 1e-3f);  // keeps its heading
}

TEST_F(RemainsTest, ABurstInTheAirLeavesNoMark) {
  burst(Vec3(0, 30, 0), identity_rotation());
  EXPECT_EQ(mark(), nullptr);
  burst(Vec3(0, 0, 0), identity_rotation());  // on the ground itself
  EXPECT_NE(mark(), nullptr);
}

}  // namespace
}  // namespace engine
