// Getting into and out of the car and the plane on the test level: which
// body is the player, which panels, images, cameras and input components are
// live, where the soldier is put, and the fade around every switch.

#include <gtest/gtest.h>

#include <cmath>

#include "game/player/ThirdPersonUserControl.h"
#include "game/vehicles/PlaneController.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/smooth_follow.h"
#include "platform/input/virtual_input.h"
#include "platform/math/rotation.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/fade_layer.h"
#include "platform/ui/slider.h"
#include "platform/vehicles/aeroplane_user_input.h"
#include "platform/vehicles/car_chase_camera.h"
#include "platform/vehicles/car_controller.h"
#include "tests/game/support/level_fixture.h"

namespace game_testing {
namespace {

class VehicleSwitchTest : public LevelTest {
 protected:
  // Level 3: one objective far from both vehicles. The car settles on its
  // wheels before anything happens.
  void start_level() {
    start({{"CurrentLevel", 3}});
    frames(100);
  }
  float fade() { return engine().service<engine::FadeLayer>().opacity(); }
  engine::VirtualInput& input() { return engine().service<engine::VirtualInput>(); }
  bool image(const std::string& path) { return at(path).get_component<engine::Image>()->enabled(); }
  template <class T>
  bool on(const std::string& path) {
    return at(path).get_component<T>()->enabled();
  }
  GameObject* body() { return gm().active_Player.get(); }
};

TEST_F(VehicleSwitchTest, IntoTheCarAndOut) {
  start_level();
  touch("PlayerCar");
  EXPECT_EQ(body(), &at("PlayerCar"));
  EXPECT_EQ(gm().m_target.get(), &at("PlayerCar"));
  EXPECT_FALSE(active("Player"));
  EXPECT_TRUE(active("Canvas/CarControls"));
  EXPECT_FALSE(active("Canvas/PlayerControls"));
  EXPECT_FALSE(active("Canvas/CommonControls"));
  EXPECT_FALSE(at("Canvas/PlayerControls/Fire").active_self());
  EXPECT_TRUE(active("PlayerCar/Driver"));  // the child at index 3
  EXPECT_TRUE(on<engine::CarChaseCamera>("Main Camera"));
  EXPECT_FALSE(on<engine::SmoothFollow>("Main Camera"));

  // Drive off: the car drives, and the engine sounds, only with its panel up.
  input().set_axis("Vertical", 1);
  seconds(2);
  input().set_axis("Vertical", 0);
  input().press("Handbrake");
  seconds(3);
  input().release("Handbrake");
  const engine::Vec3 stopped = at("PlayerCar").transform().position();
  EXPECT_GT(stopped.z, -60 + 5);
  EXPECT_TRUE(at("PlayerCar/Sounds/Engine").get_component<engine::AudioSource>()->is_playing());

  click("Canvas/CarControls/Exit");
  EXPECT_EQ(body(), &at("Player"));
  EXPECT_TRUE(active("Player"));
  EXPECT_TRUE(active("Canvas/PlayerControls"));
  EXPECT_TRUE(active("Canvas/CommonControls"));
  EXPECT_FALSE(active("Canvas/CarControls"));
  EXPECT_TRUE(at("Canvas/PlayerControls/Fire").active_self());
  EXPECT_FALSE(at("PlayerCar/Driver").active_self());
  EXPECT_FALSE(on<engine::CarChaseCamera>("Main Camera"));
  EXPECT_TRUE(on<engine::SmoothFollow>("Main Camera"));
  // The soldier stands at the car's child at index 1, beside the car.
  EXPECT_LT(glm::distance(at("Player").transform().position(),
                          at("PlayerCar/ExitPoint").transform().position()),
            0.3f);
  // The car stays where it stopped, and goes quiet.
  seconds(2);
  EXPECT_LT(glm::distance(at("PlayerCar").transform().position(), stopped), 0.1f);
  EXPECT_FALSE(at("PlayerCar/Sounds/Engine").get_component<engine::AudioSource>()->is_playing());
  EXPECT_EQ(body(), &at("Player"));  // not taken back into the car by its own trigger
}

TEST_F(VehicleSwitchTest, IntoThePlaneAndOut) {
  start_level();
  const engine::Vec3 parked = at("PlayerPlane").transform().position();
  EXPECT_TRUE(at("PlayerPlane").get_component<engine::RigidBody>()->is_kinematic());
  touch("PlayerPlane");
  EXPECT_EQ(body(), &at("PlayerPlane"));
  EXPECT_FALSE(active("Player"));
  EXPECT_FALSE(on<ThirdPersonUserControl>("Player"));
  EXPECT_TRUE(active("PlaneCamera"));
  EXPECT_FALSE(active("Main Camera"));
  EXPECT_TRUE(active("Canvas/AirControls"));
  EXPECT_FALSE(active("Canvas/PlayerControls"));
  EXPECT_FALSE(image("Canvas/PlayerControls/Joystick"));
  EXPECT_FALSE(image("Canvas/PlayerControls/Joystick/Knob"));
  EXPECT_TRUE(image("Canvas/AirControls/PlaneJoystick"));
  EXPECT_TRUE(on<engine::AeroplaneUserInput>("PlayerPlane"));
  EXPECT_FALSE(at("PlayerPlane").get_component<engine::RigidBody>()->is_kinematic());

  // Fly off a little, then get out.
  input().set_axis("Vertical", 1);
  seconds(0.5);
  input().set_axis("Vertical", 0);
  at("Canvas/AirControls/Throttle").get_component<engine::Slider>()->set_value(1);
  seconds(2);
  const engine::Vec3 left_at = at("PlayerPlane").transform().position();
  EXPECT_GT(glm::distance(left_at, parked), 2.0f);
  click("Canvas/AirControls/Exit");
  EXPECT_EQ(body(), &at("Player"));
  EXPECT_TRUE(active("Main Camera"));
  EXPECT_FALSE(active("PlaneCamera"));
  EXPECT_TRUE(on<engine::SmoothFollow>("Main Camera"));
  EXPECT_TRUE(image("Canvas/PlayerControls/Joystick"));
  EXPECT_TRUE(image("Canvas/PlayerControls/Joystick/Knob"));
  EXPECT_FALSE(image("Canvas/AirControls/PlaneJoystick"));
  EXPECT_FALSE(on<engine::AeroplaneUserInput>("PlayerPlane"));
  EXPECT_LT(glm::distance(at("Player").transform().position(),
                          at("PlayerPlane/Model").transform().position()),
            0.3f);
  // Frozen where it was left, and silent.
  EXPECT_TRUE(at("PlayerPlane").get_component<engine::RigidBody>()->is_kinematic());
  const engine::Vec3 frozen = at("PlayerPlane").transform().position();
  seconds(1);
  EXPECT_EQ(at("PlayerPlane").transform().position(), frozen);
  EXPECT_TRUE(at("PlayerPlane/Wind").get_component<engine::AudioSource>()->mute());
  EXPECT_TRUE(at("PlayerPlane/Engine").get_component<engine::AudioSource>()->mute());

  // Back in, it sounds again.
  ui().ActivateControl(2);
  EXPECT_FALSE(at("PlayerPlane/Wind").get_component<engine::AudioSource>()->mute());
  EXPECT_FALSE(at("PlayerPlane/Engine").get_component<engine::AudioSource>()->mute());
}

// Out of the car, a parked plane, a plane in flight or the robot, the soldier
// may touch the vehicle at once (put down beside it, or dropped through a
// plane frozen in the air): he stays out until his stick is back and he
// walks into it again.
TEST_F(VehicleSwitchTest, AnExitLeavesHimOutUntilHeWalksBackIn) {
  enum class Way { Car, ParkedPlane, FlyingPlane, Robot };
  struct Case {
    const char* name;
    Way way;
    const char* vehicle;
  };
  for (const Case c :
       {Case{"car", Way::Car, "PlayerCar"}, Case{"parked plane", Way::ParkedPlane, "PlayerPlane"},
        Case{"flying plane", Way::FlyingPlane, "PlayerPlane"},
        Case{"robot", Way::Robot, "PlayerPlane"}}) {
    SCOPED_TRACE(c.name);
    start_level();
    touch(c.vehicle);
    ASSERT_EQ(body(), &at(c.vehicle));
    seconds(2.5);  // the fade is over and the controls answer
    auto* throttle = at("Canvas/AirControls/Throttle").get_component<engine::Slider>();
    if (c.way == Way::FlyingPlane) {
      GameObject& plane = at(c.vehicle);
      plane.transform().set_position(plane.transform().position() + engine::Vec3(0, 30, 0));
      throttle->set_value(1);
      seconds(1);
      ASSERT_GT(plane.transform().position().y, 20.0f);
    } else if (c.way == Way::Robot) {
      throttle->set_value(0.5f);
      seconds(2.1);  // the robot button shows 2 s after the throttle moved
      at(c.vehicle).get_component<PlaneController>()->RobotTransform();
      seconds(3);
      ASSERT_TRUE(active("PlayerPlane/Robot"));
    }
    ui().ExitVehicle();
    ASSERT_EQ(body(), &at("Player"));
    // Right into it while he is out of his own control.
    GameObject& soldier = at("Player");
    soldier.transform().set_position(at(c.vehicle).transform().position());
    seconds(1);
    EXPECT_EQ(body(), &soldier);
    // Clear of it, his stick back, he walks into it again.
    soldier.transform().set_position(at(c.vehicle).transform().position() +
                                     engine::Vec3(-12, 0, 0));
    seconds(1);
    EXPECT_EQ(body(), &soldier);
    touch(c.vehicle);
    EXPECT_EQ(body(), &at(c.vehicle));
  }
}

TEST_F(VehicleSwitchTest, FadeTimelineAndTheSoldiersInputAfterAnExit) {
  start_level();
  ui().ActivateControl(1);
  frame(0);
  const double t0 = engine::Time::time();
  struct Point {
    double at;
    float opacity;
  };
  auto follow = [&](double from) {
    for (const Point& p :
         {Point{0.5, 0.5f}, Point{1.0, 1}, Point{1.24, 1}, Point{1.75, 0.5f}, Point{2.26, 0}}) {
      SCOPED_TRACE(p.at);
      seconds(from + p.at - engine::Time::time(), 0.01f);
      EXPECT_NEAR(fade(), p.opacity, 0.03f);
    }
  };
  follow(t0);

  ui().ExitVehicle();
  frame(0);
  const double t1 = engine::Time::time();
  auto* tpu = at("Player").get_component<ThirdPersonUserControl>();
  EXPECT_FALSE(tpu->enabled());
  EXPECT_FALSE(tpu->takeHorizontalInput);
  // Pushed stick: the soldier stands still until 1.25 s, then walks; the
  // screen goes black and clears on the same timeline as on entry.
  input().set_axis("Vertical1", 1);
  const engine::Vec3 start = at("Player").transform().position();
  auto until = [&](double t) { seconds(t1 + t - engine::Time::time(), 0.01f); };
  until(1.0);
  EXPECT_NEAR(fade(), 1, 0.03f);
  until(1.2);
  EXPECT_FALSE(tpu->enabled());
  EXPECT_LT(glm::distance(at("Player").transform().position(), start), 0.05f);
  until(1.3);
  EXPECT_TRUE(tpu->enabled());
  EXPECT_TRUE(tpu->takeHorizontalInput);
  until(1.75);
  EXPECT_NEAR(fade(), 0.5f, 0.03f);
  until(2.3);
  EXPECT_FLOAT_EQ(fade(), 0);
  EXPECT_GT(glm::distance(at("Player").transform().position(), start), 0.3f);
}

TEST_F(VehicleSwitchTest, ExitOnFootChangesNothing) {
  start_level();
  const engine::Vec3 soldier = at("Player").transform().position();
  ui().ExitVehicle();
  seconds(0.5);
  EXPECT_EQ(at("Player").transform().position(), soldier);
  EXPECT_FLOAT_EQ(fade(), 0);
  EXPECT_TRUE(on<ThirdPersonUserControl>("Player"));
}

TEST_F(VehicleSwitchTest, BackOnFootByModeZero) {
  start_level();
  ui().ActivateControl(0);
  EXPECT_EQ(body(), &at("Player"));
  EXPECT_TRUE(active("Canvas/PlayerControls"));
  EXPECT_FALSE(active("Canvas/AirControls"));
  EXPECT_FALSE(active("Canvas/CarControls"));
  EXPECT_TRUE(on<engine::SmoothFollow>("Main Camera"));
  ui().ActivateControl(7);  // no such mode: refused, nothing changes
  EXPECT_TRUE(log_.contains("no control mode 7"));
  EXPECT_EQ(body(), &at("Player"));
}

}  // namespace
}  // namespace game_testing
