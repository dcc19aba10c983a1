// Services made while the engine walks its services.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

int late_inputs = 0;

struct LateService : Subsystem {
  explicit LateService(Engine&) {}
  int order() const override { return -1000; }  // sorts before the maker
  void input(Engine&) override { ++late_inputs; }
};

struct MakerService : Subsystem {
  explicit MakerService(Engine&) {}
  void input(Engine& e) override { e.service<LateService>(); }
  void render(Engine& e) override { e.service<LateService>(); }
};

class ServicesTest : public testing::EngineTest {};

TEST_F(ServicesTest, AServiceMadeDuringAPhaseJoinsFromTheNextWalk) {
  late_inputs = 0;
  engine().service<MakerService>();
  frames(1);  // made in the input phase: its first input is the next frame's
  EXPECT_EQ(late_inputs, 0);
  frames(2);
  EXPECT_EQ(late_inputs, 2);
}

}  // namespace
}  // namespace engine
