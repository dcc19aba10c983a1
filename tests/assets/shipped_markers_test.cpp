// The objective markers of the shipped levels stand where the camera does
// not pass through them: the player walks through the middle of a rally
// ring with the camera a few metres behind him, so the pole and its flag
// stand beside the ring; a parking bay lies on the ground, also one whose
// trigger reaches up for the plane to fly into.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/mission/StartMission.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;

TEST(ShippedMarkers, MarkersStandOutOfTheFollowCamerasPath) {
  engine::Log::set_echo(false);
  engine::testing::TempDir dir;
  auto engine = std::make_unique<engine::Engine>(
      engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir.path()});
  ASSERT_EQ(engine->load_scene_now("GamePlay"), "");
  GameObject* levels = engine->find_by_path("Levels");
  ASSERT_NE(levels, nullptr);
  int zones = 0;
  for (GameObject* level : levels->children())
    for (GameObject* objective : level->children())
      for (GameObject* zone : objective->children()) {
        if (!zone->get_component<StartMission>()) continue;
        ++zones;
        for (GameObject* part : zone->children()) {
          const auto* mesh = part->get_component<engine::MeshRenderer>();
          if (!mesh) continue;
          const engine::Vec3 at = part->transform().local_position();
          // Flat on the ground (the ring) is no obstacle; what stands up is,
          // above the height a camera looking down at the soldier passes.
          if (at.y + mesh->size.y / 2 < 1.5f) continue;
          const float off_centre =
              std::hypot(at.x, at.z) - std::max(mesh->size.x, mesh->size.z) / 2;
          EXPECT_GE(off_centre, 2.0f) << part->path();
        }
      }
  EXPECT_GE(zones, 7);

  int bays = 0;
  for (GameObject* level : levels->children())
    for (GameObject* objective : level->children()) {
      if (!objective->compare_tag("ParkingSpot")) continue;
      GameObject* bay = objective->child(0);
      ASSERT_NE(bay, nullptr) << objective->path();
      ++bays;
      EXPECT_NEAR(bay->transform().position().y, 0, 0.1f) << bay->path();
    }
  EXPECT_GE(bays, 3);
  engine.reset();
  engine::Log::set_echo(true);
}

}  // namespace
