// The plane's flight controller, user input and sounds on real Bullet. The
// plane's own flight step (turning it, pushing it by the throttle) is played
// here by a small thruster component.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/slider.h"
#include "platform/vehicles/aeroplane_audio.h"
#include "platform/vehicles/aeroplane_controller.h"
#include "platform/vehicles/aeroplane_user_input.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Pushes its body forward as the plane's flight step does at full throttle.
class Thruster : public Component {
 public:
  float acceleration = 10;
  void on_fixed_update() override {
    game_object().get_component<RigidBody>()->add_force(transform().forward() * acceleration,
                                                        ForceMode::Acceleration);
  }
};

std::string plane_scene(const std::string& body = R"("useGravity": false)",
                        const std::string& velocity = "[0, 0, 30]") {
  return R"({"objects": [
    {"name": "Throttle", "components": [{"type": "Slider", "value": 0.75}]},
    {"name": "Plane", "position": [0, 100, 0], "components": [
      {"type": "Rigidbody", "mass": 1000, )" +
         body + R"(, "velocity": )" + velocity + R"(},
      {"type": "BoxCollider", "size": [6, 1, 5]},
      {"type": "AeroplaneController"},
      {"type": "AeroplaneUserInput", "enabled": false, "throttle_slider": "Throttle"},
      {"type": "AeroplaneAudio", "wind_source": "Plane/Wind", "engine_source": "Plane/Engine"}],
     "children": [
      {"name": "Wind", "components": [{"type": "AudioSource", "clip": "wind", "loop": true}]},
      {"name": "Engine", "components": [{"type": "AudioSource", "clip": "car_engine", "loop": true}]}]}]})";
}

class AeroplaneTest : public testing::EngineTest {
 protected:
  void load(const std::string& json) {
    write_scene("S", json);
    ASSERT_EQ(engine().load_scene_now("S"), "");
    plane_ = engine().find("Plane");
    body_ = plane_->get_component<RigidBody>();
    flight_ = plane_->get_component<AeroplaneController>();
    user_ = plane_->get_component<AeroplaneUserInput>();
    sounds_ = plane_->get_component<AeroplaneAudio>();
    wind_ = plane_->find("Wind")->get_component<AudioSource>();
    engine_sound_ = plane_->find("Engine")->get_component<AudioSource>();
  }

  GameObject* plane_ = nullptr;
  RigidBody* body_ = nullptr;
  AeroplaneController* flight_ = nullptr;
  AeroplaneUserInput* user_ = nullptr;
  AeroplaneAudio* sounds_ = nullptr;
  AudioSource* wind_ = nullptr;
  AudioSource* engine_sound_ = nullptr;
};

// The air acts on a flying plane only: 30 m/s slows to 30 / (1 + k·30·t)
// under drag; a body under gravity (the walking robot) or a switched-off
// controller keeps its speed.
TEST_F(AeroplaneTest, AirDragActsOnlyWhileTheBodyFlies) {
  struct Case {
    const char* what;
    const char* body;
    bool controller_on;
    float speed_after_1s;  // along Z
  } cases[] = {
      {"flying", R"("useGravity": false)", true, 30 / (1 + 0.003f * 30)},
      {"under gravity", R"("useGravity": true)", true, 30},
      {"controller off", R"("useGravity": false)", false, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_engine();
    load(plane_scene(c.body));
    flight_->set_enabled(c.controller_on);
    frames(50);
    EXPECT_NEAR(body_->velocity().z, c.speed_after_1s, 0.1f);
    EXPECT_EQ(flight_->flying(), c.controller_on && std::string(c.what) == "flying");
  }
}

TEST_F(AeroplaneTest, KinematicPlaneStaysFrozen) {
  load(plane_scene(R"("useGravity": false, "isKinematic": true)"));
  const Vec3 at = plane_->transform().position();
  frames(50);
  EXPECT_EQ(plane_->transform().position(), at);
  EXPECT_FALSE(flight_->flying());
}

TEST_F(AeroplaneTest, ThrustAgainstDragGivesATopSpeed) {
  load(plane_scene(R"("useGravity": false)", "[0, 0, 0]"));
  plane_->add_component<Thruster>();
  frames(1500);
  // Drag k·v² balances 10 m/s² at v = √(10 / 0.003).
  EXPECT_NEAR(flight_->air_speed(), std::sqrt(10 / 0.003f), 1.0f);
}

// The plane's own step turns it; the flight controller then brings the path
// round to the nose without touching the plane's pose.
TEST_F(AeroplaneTest, PathFollowsTheNoseAndThePoseIsLeftAlone) {
  load(plane_scene());
  plane_->transform().set_euler_angles(Vec3(0, 60, 0));
  frames(150);
  const Vec3 v = body_->velocity();
  EXPECT_GT(glm::dot(normalized(v), plane_->transform().forward()), 0.995f);  // within 6°
  const Vec3 e = plane_->transform().euler_angles();
  EXPECT_NEAR(delta_angle(e.y, 60), 0, 0.01f);
  EXPECT_NEAR(delta_angle(e.x, 0), 0, 0.01f);
  EXPECT_NEAR(delta_angle(e.z, 0), 0, 0.01f);
}

TEST_F(AeroplaneTest, UserInputFeedsTheControlsOnlyWhileEnabled) {
  load(plane_scene());
  auto& input = engine().service<VirtualInput>();
  input.set_axis("Horizontal", 0.5f);
  input.set_axis("Vertical", -2);
  frames(1);
  EXPECT_EQ(flight_->throttle(), 0);  // disabled: the plane is not being flown

  user_->set_enabled(true);
  frames(100);  // 2 s: the engine follows the throttle at 0.5 per second
  EXPECT_FLOAT_EQ(flight_->horizontal_input(), 0.5f);
  EXPECT_FLOAT_EQ(flight_->vertical_input(), -1);
  EXPECT_FLOAT_EQ(flight_->throttle(), 0.75f);
  EXPECT_NEAR(flight_->engine_power(), 0.75f, 1e-4f);

  user_->set_enabled(false);  // getting out
  EXPECT_EQ(flight_->horizontal_input(), 0);
  EXPECT_EQ(flight_->vertical_input(), 0);
  EXPECT_EQ(flight_->throttle(), 0);
  frames(50);
  EXPECT_NEAR(flight_->engine_power(), 0.25f, 1e-4f);
}

// The throttle keys move the on-screen throttle (and so what the plane
// gets) at half its range a second, within its range, and only in flight.
TEST_F(AeroplaneTest, ThrottleKeysMoveTheThrottleSlider) {
  load(plane_scene());
  auto& input = engine().service<VirtualInput>();
  Slider* slider = engine().find("Throttle")->get_component<Slider>();
  input.set_axis("Throttle", -1);
  frames(10);
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);  // not flown: the keys do nothing

  user_->set_enabled(true);
  frames(50);  // 1 s closing
  EXPECT_NEAR(slider->value(), 0.25f, 1e-3f);
  frames(50);
  EXPECT_EQ(slider->value(), 0);  // stops at closed
  EXPECT_EQ(flight_->throttle(), 0);
  input.set_axis("Throttle", 1);
  frames(25);
  EXPECT_NEAR(slider->value(), 0.25f, 1e-3f);
  input.set_axis("Throttle", 0);
  frames(25);
  EXPECT_NEAR(slider->value(), 0.25f, 1e-3f);  // released: it stays
  EXPECT_NEAR(flight_->throttle(), 0.25f, 1e-3f);
}

TEST_F(AeroplaneTest, SoundsFollowTheFlightAndKeepTheGamesMute) {
  load(plane_scene(R"("useGravity": false)", "[0, 0, 0]"));
  frames(1);
  EXPECT_TRUE(wind_->is_playing());
  EXPECT_TRUE(engine_sound_->is_playing());
  EXPECT_NEAR(engine_sound_->pitch(), sounds_->engine_min_pitch, 1e-4f);
  EXPECT_NEAR(engine_sound_->volume(), sounds_->engine_min_volume, 1e-4f);
  EXPECT_EQ(wind_->volume(), 0);  // standing still

  // Flying at full power and 25 m/s: the engine at full, the wind at half.
  user_->set_enabled(true);
  engine().find("Throttle")->get_component<Slider>()->set_value(1);
  body_->set_velocity(Vec3(0, 0, 25));
  flight_->drag_coefficient = 0;
  // Muting is the game's: it stays while the sounds go on being shaped.
  wind_->set_mute(true);
  engine_sound_->set_mute(true);
  frames(120);
  EXPECT_NEAR(engine_sound_->pitch(), sounds_->engine_max_pitch, 1e-3f);
  EXPECT_NEAR(engine_sound_->volume(), sounds_->engine_max_volume, 1e-3f);
  EXPECT_NEAR(wind_->volume(), sounds_->wind_max_volume * 0.5f, 1e-3f);
  EXPECT_NEAR(wind_->pitch(), lerp(sounds_->wind_min_pitch, sounds_->wind_max_pitch, 0.5f), 1e-3f);
  EXPECT_TRUE(wind_->mute());
  EXPECT_TRUE(engine_sound_->mute());
  EXPECT_TRUE(wind_->is_playing());

  sounds_->set_enabled(false);
  EXPECT_FALSE(wind_->is_playing());
  EXPECT_FALSE(engine_sound_->is_playing());
  sounds_->set_enabled(true);
  EXPECT_TRUE(wind_->is_playing());
  EXPECT_TRUE(engine_sound_->is_playing());
}

}  // namespace
}  // namespace engine
