// The vehicle components a level's scene carries, found and switched as the
// mission does it.

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/vehicles/aeroplane_audio.h"
#include "platform/vehicles/aeroplane_controller.h"
#include "platform/vehicles/aeroplane_user_input.h"
#include "platform/vehicles/car_chase_camera.h"
#include "platform/vehicles/car_controller.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Writes small scene files, loads them through the engine and inspects the objects that come out.
// One test follows the plane's audio references to its children's sources and checks which
// components start switched off; the other expects a bad reference to make the load report an
// error. The fixture adds nothing to EngineTest, so each test starts with its own engine and asset
// folder.
class VehicleComponentsTest : public testing::EngineTest {};

TEST_F(VehicleComponentsTest, SceneCarriesThemAndThePlaneSoundsAreReachable) {
  write_scene("S", R"({"objects": [
    {"name": "Car", "components": [{"type": "CarController"}]},
    {"name": "Main Camera", "components": [{"type": "CarChaseCamera", "enabled": false}]},
    {"name": "Plane", "components": [
      {"type": "AeroplaneController"}, {"type": "AeroplaneUserInput", "enabled": false},
      {"type": "AeroplaneAudio", "wind_source": "Plane/Wind", "engine_source": "Plane/Engine"}],
     "children": [
      {"name": "Wind", "components": [{"type": "AudioSource", "clip": "wind", "loop": true}]},
      {"name": "Engine", "components": [{"type": "AudioSource", "clip": "car_engine"}]}]}]})");
  // An empty string means success; stopping here keeps the lookups below from dereferencing
  // objects that never loaded.
  ASSERT_EQ(engine().load_scene_now("S"), "");
  EXPECT_NE(engine().find("Car")->get_component<CarController>(), nullptr);
  auto* chase = engine().find("Main Camera")->get_component<CarChaseCamera>();
  ASSERT_NE(chase, nullptr);
  EXPECT_FALSE(chase->enabled());
  GameObject* plane = engine().find("Plane");
  EXPECT_NE(plane->get_component<AeroplaneController>(), nullptr);
  EXPECT_FALSE(plane->get_component<AeroplaneUserInput>()->enabled());
  auto* sounds = plane->get_component<AeroplaneAudio>();
  ASSERT_TRUE(sounds->wind_source);
  ASSERT_TRUE(sounds->engine_source);
  EXPECT_EQ(sounds->wind_source->clip()->name, "wind");
  // Muted through the reference and read back through the child, which shows both lead to the same
  // AudioSource.
  sounds->wind_source->set_mute(true);
  sounds->engine_source->set_mute(true);
  EXPECT_TRUE(plane->find("Wind")->get_component<AudioSource>()->mute());
}

TEST_F(VehicleComponentsTest, AudioReferenceToAnObjectWithoutASourceFailsTheLoad) {
  // Plane exists, but its only component is AeroplaneAudio, so the path names an object with no
  // AudioSource.
  write_scene("S", R"({"objects": [
    {"name": "Plane", "components": [{"type": "AeroplaneAudio", "wind_source": "Plane"}]}]})");
  EXPECT_NE(engine().load_scene_now("S"), "");
}

}  // namespace
}  // namespace engine
