// Short line casts that start just in front of a surface (a particle's step,
// a foot probe) must still find it.

#include <gtest/gtest.h>

#include "platform/math/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class LinecastNearSurfaceTest : public testing::EngineTest {};

TEST_F(LinecastNearSurfaceTest, ShortSegmentsStartingCloseToAFaceHitIt) {
  GameObject& wall = engine().create_object("Wall");
  wall.transform().set_position(Vec3(0, 0, 6.5f));
  wall.add_component<BoxCollider>()->set_size(Vec3(13, 13, 1));  // near face at z = 6
  frames(1);
  PhysicsWorld& world = engine().service<PhysicsWorld>();
  RandomGenerator g(3);
  int misses = 0, casts = 0;
  for (int i = 0; i < 2000; ++i) {
    // From up to 0.05 in front of the face (inside Bullet's margin) to 0.2
    // past it, at every slant.
    const Vec3 from(g.range(-5.0f, 5.0f), g.range(-5.0f, 5.0f), 6.0f - g.range(0.0005f, 0.05f));
    Vec3 dir = g.on_unit_sphere();
    dir.z = std::abs(dir.z) + 0.2f;
    const Vec3 to = from + glm::normalize(dir) * 0.3f;
    if (to.z <= 6.0f) continue;
    ++casts;
    RaycastHit hit;
    if (!world.linecast(from, to, &hit)) {
      ++misses;
      continue;
    }
    EXPECT_NEAR(hit.point.z, 6.0f, 1e-3f);
  }
  EXPECT_GT(casts, 1000);
  EXPECT_EQ(misses, 0);
}

}  // namespace
}  // namespace engine
