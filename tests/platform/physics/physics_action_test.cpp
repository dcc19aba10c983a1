// Actions run inside the physics world's step.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Checks that the physics world calls its actions in each fixed step, in the order they were
// added, and tells those still added when it goes. Each action records its step lengths, and a
// shared list shows the order between two of them. The world works on the caller's own objects, so
// an action must stay alive until it is removed or the world is gone.
struct CountingAction : PhysicsAction {
  std::vector<float> steps;
  bool gone = false;
  std::vector<int>* order = nullptr;
  int id = 0;
  void physics_step(float dt) override {
    steps.push_back(dt);
    if (order) order->push_back(id);
  }
  void world_gone() override { gone = true; }
};

class PhysicsActionTest : public testing::EngineTest {};

TEST_F(PhysicsActionTest, RunOncePerStepInTheOrderAddedUntilRemoved) {
  auto& world = engine().service<PhysicsWorld>();
  std::vector<int> order;
  CountingAction a, b;
  a.id = 1;
  b.id = 2;
  a.order = b.order = &order;
  world.add_action(a);
  world.add_action(b);
  world.add_action(a);  // once only
  frames(3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(a.steps, (std::vector<float>{0.02f, 0.02f, 0.02f}));
  world.remove_action(a);
  world.remove_action(a);  // not there: nothing
  frames(2);
  EXPECT_EQ(a.steps.size(), 3u);
  EXPECT_EQ(b.steps.size(), 5u);
  // b is a local, so it leaves the world before it goes out of scope.
  world.remove_action(b);
}

TEST_F(PhysicsActionTest, AnActionStillAddedHearsTheWorldGo) {
  CountingAction a;
  engine().service<PhysicsWorld>().add_action(a);
  engine_.reset();
  EXPECT_TRUE(a.gone);
}

}  // namespace
}  // namespace engine
