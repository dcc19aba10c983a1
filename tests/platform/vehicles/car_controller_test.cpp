// The drivable car on real Bullet: a flat or tilted ground, a 1200 kg car on
// four wheels, driven through the virtual input as the car panel feeds it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicles/car_chase_camera.h"
#include "platform/vehicles/car_controller.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// The ground is a large box whose top face passes through the origin,
// tilted by `slope` degrees so that +Z climbs. The car stands on it, just
// above its wheels' reach, facing +Z.
std::string car_scene(float slope, const std::string& car_fields = "",
                      const std::string& extra_objects = "") {
  const float a = glm::radians(slope);
  const Vec3 normal(0, std::cos(a), -std::sin(a));
  const Vec3 ground = -normal * 0.5f;
  const Vec3 car = normal * 1.0f;
  auto v3 = [](const Vec3& v) {
    return "[" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + "]";
  };
  const std::string tilt = "[" + std::to_string(-slope) + ",0,0]";
  return R"({"objects": [
    {"name": "Ground", "position": )" +
         v3(ground) + R"(, "rotation": )" + tilt + R"(,
     "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
    {"name": "Panel"},
    {"name": "Car", "position": )" +
         v3(car) + R"(, "rotation": )" + tilt + R"(,
     "components": [
      {"type": "Rigidbody", "mass": 1200},
      {"type": "BoxCollider", "size": [1.8, 0.8, 4]},
      {"type": "CarController", "control_panel": "Panel", "engine_source": "Car/Sounds/Engine")" +
         car_fields + R"(}],
     "children": [
      {"name": "Sounds", "children": [
       {"name": "Engine", "components": [{"type": "AudioSource", "clip": "car_engine", "loop": true}]}]},
      {"name": "FL"}, {"name": "FR"}, {"name": "RL"}, {"name": "RR"}, {"name": "Shell"}]})" +
         extra_objects + "]}";
}

class CarTest : public testing::EngineTest {
 protected:
  void load(const std::string& json, bool driver = true) {
    write_scene("S", json);
    ASSERT_EQ(engine().load_scene_now("S"), "");
    car_ = engine().find("Car");
    ASSERT_NE(car_, nullptr);
    body_ = car_->get_component<RigidBody>();
    controller_ = car_->get_component<CarController>();
    panel_ = engine().find("Panel");
    panel_->set_active(driver);
    // Let the springs settle and the car fall asleep, as a parked car does.
    frames(150);
  }
  VirtualInput& input() { return engine().service<VirtualInput>(); }
  void controls(float throttle, float steer) {
    input().set_axis("Vertical", throttle);
    input().set_axis("Horizontal", steer);
  }
  float yaw() const { return car_->transform().euler_angles().y; }
  // Tilt of the car's up axis away from the world's, degrees.
  float tilt() const { return angle_between(car_->transform().up(), kUp); }
  // Full throttle until the car goes at least `speed` m/s.
  void reach(float speed) {
    controls(1, 0);
    for (int i = 0; i < 1000 && controller_->forward_speed() < speed; ++i) frames(1);
    ASSERT_GE(controller_->forward_speed(), speed);
  }

  GameObject* car_ = nullptr;
  RigidBody* body_ = nullptr;
  CarController* controller_ = nullptr;
  GameObject* panel_ = nullptr;
};

TEST_F(CarTest, SettlesOnItsFourWheelsAndSleeps) {
  load(car_scene(0, R"(, "wheel_models": ["Car/FL", "Car/FR", "Car/RL", "Car/RR"])"));
  EXPECT_EQ(controller_->vehicle().grounded_wheels(), 4);
  EXPECT_TRUE(body_->is_sleeping());
  EXPECT_LT(tilt(), 0.5f);
  // Chassis clear of the ground: only the wheels touch it.
  EXPECT_GT(car_->transform().position().y - 0.4f, 0.2f);
  // The wheel models stand at the wheels: on the ground, at the corners.
  const Vec3 corners[] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
  const char* names[] = {"FL", "FR", "RL", "RR"};
  for (int i = 0; i < 4; ++i) {
    const Vec3 at = car_->find(names[i])->transform().position();
    EXPECT_NEAR(at.x, corners[i].x, 0.01f) << names[i];
    EXPECT_NEAR(at.z, corners[i].z, 0.01f) << names[i];
    EXPECT_NEAR(at.y, controller_->wheel_radius, 0.02f) << names[i];
  }
}

TEST_F(CarTest, TheWheelModelsFollowTheWheelsFromTheFirstStep) {
  write_scene("S", car_scene(0, R"(, "wheel_models": ["Car/FL", "Car/FR", "Car/RL", "Car/RR"])"));
  ASSERT_EQ(engine().load_scene_now("S"), "");
  car_ = engine().find("Car");
  controller_ = car_->get_component<CarController>();
  // Set down just above the wheels' reach: they hang at the full length of
  // their springs, then stand on the ground as the car drops onto them.
  frames(1);
  ASSERT_EQ(controller_->vehicle().grounded_wheels(), 0);
  const float hanging = car_->transform().position().y + controller_->mount_height -
                        controller_->suspension_rest_length;
  for (const char* name : {"FL", "FR", "RL", "RR"})
    EXPECT_NEAR(car_->find(name)->transform().position().y, hanging, 0.02f) << name;
  for (int i = 0; i < 100 && controller_->vehicle().grounded_wheels() < 4; ++i) frames(1);
  ASSERT_EQ(controller_->vehicle().grounded_wheels(), 4);
  for (const char* name : {"FL", "FR", "RL", "RR"})
    EXPECT_NEAR(car_->find(name)->transform().position().y, controller_->wheel_radius, 0.01f)
        << name;
}

TEST_F(CarTest, DrivesFiftyUnitsStraightAndKeepsToItsTopSpeed) {
  load(car_scene(0));
  const Vec3 start = car_->transform().position();
  controls(1, 0);
  int steps = 0;
  while (car_->transform().position().z - start.z < 50 && steps < 1000) {
    frames(1);
    ++steps;
  }
  // 6 m/s² from rest covers 50 m in about 4.1 s.
  EXPECT_LT(steps * 0.02f, 5.0f);
  EXPECT_NEAR(car_->transform().position().x, start.x, 0.3f);
  EXPECT_LT(std::abs(delta_angle(0, yaw())), 1.0f);
  EXPECT_LT(tilt(), 3.0f);
  frames(400);
  EXPECT_NEAR(controller_->forward_speed(), controller_->top_speed, 0.6f);
}

// The shell leans on the springs: nose up as the car speeds away, out of a
// right turn (its right side up), and settles back once the car runs steady.
TEST_F(CarTest, TheShellLeansWithTheCarsAccelerations) {
  load(car_scene(0, R"(, "body_model": "Car/Shell")"));
  auto lean = [&] {
    const Vec3 e = car_->find("Shell")->transform().local_euler_angles();
    return Vec3(delta_angle(0, e.x), 0, delta_angle(0, e.z));
  };
  EXPECT_NEAR(lean().x, 0, 0.01f);
  controls(1, 0);
  frames(25);
  EXPECT_LT(lean().x, -0.5f) << "nose up under throttle";
  EXPECT_GE(lean().x, -controller_->body_max_lean);
  reach(10);
  controls(0.4f, 1);
  frames(60);
  EXPECT_GT(lean().z, 0.5f) << "rolled out of the turn";
  EXPECT_LE(lean().z, controller_->body_max_lean);
  controls(0, 0);
  frames(5);
  controls(1, 0);
  frames(400);  // at top speed, straight
  EXPECT_NEAR(lean().x, 0, 0.3f);
  EXPECT_NEAR(lean().z, 0, 0.3f);
}

TEST_F(CarTest, ReversesUpToItsReverseSpeed) {
  load(car_scene(0));
  const float z = car_->transform().position().z;
  controls(-1, 0);
  frames(300);
  EXPECT_NEAR(controller_->forward_speed(), -controller_->reverse_speed, 0.4f);
  EXPECT_LT(car_->transform().position().z, z - 10);
}

// A full stick right at the given speed turns the car a quarter to the right
// (positive yaw) without lifting a wheel far or tipping it.
TEST_F(CarTest, TurnsNinetyDegreesWithoutFlipping) {
  for (float speed : {8.0f, 19.0f}) {
    SCOPED_TRACE(speed);
    make_engine();
    load(car_scene(0));
    reach(speed);
    controls(speed > 10 ? 0.3f : 0.5f, 1);
    float worst_tilt = 0;
    int steps = 0;
    while (delta_angle(0, yaw()) < 90 && delta_angle(0, yaw()) > -1 && steps < 1500) {
      frames(1);
      worst_tilt = std::max(worst_tilt, tilt());
      ++steps;
    }
    EXPECT_GE(delta_angle(0, yaw()), 90) << "after " << steps << " steps";
    EXPECT_LT(worst_tilt, 10.0f);
    EXPECT_GE(controller_->vehicle().grounded_wheels(), 3);
    EXPECT_GT(controller_->steer_angle(), 0);
  }
}

// Stopping from top speed: the throttle held back brakes all four wheels
// (10 m/s² wanted: 20 m from 20 m/s); the handbrake alone holds the rear ones.
TEST_F(CarTest, StopsWithinItsBrakingDistance) {
  struct Case {
    const char* how;
    float throttle;
    bool handbrake;
    float max_distance;
  } cases[] = {{"brake", -1, false, 24}, {"handbrake", 0, true, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    make_engine();
    load(car_scene(0));
    reach(19.5f);
    const Vec3 from = car_->transform().position();
    controls(c.throttle, 0);
    if (c.handbrake) input().press("Handbrake");
    int steps = 0;
    while (controller_->forward_speed() > 0.05f && steps < 1000) {
      frames(1);
      ++steps;
    }
    const float distance = glm::length(car_->transform().position() - from);
    EXPECT_LT(distance, c.max_distance);
    EXPECT_GT(distance, 10);  // not an instant stop either
    EXPECT_LT(std::abs(car_->transform().position().x - from.x), 1.0f);
    EXPECT_LT(tilt(), 5.0f);
  }
}

TEST_F(CarTest, ClimbsSlopesAndAParkedCarHoldsOnThem) {
  for (float slope : {12.0f, 20.0f}) {
    SCOPED_TRACE(slope);
    make_engine();
    // Parked (no driver: the panel is hidden) it stays where it stood.
    load(car_scene(slope), false);
    const Vec3 parked = car_->transform().position();
    controls(1, 0);  // ignored without a driver
    frames(250);
    EXPECT_LT(glm::length(car_->transform().position() - parked), 0.2f);

    // Driven, it climbs 30 m up the slope within 8 s.
    panel_->set_active(true);
    frames(400);
    const float climbed = glm::length(car_->transform().position() - parked);
    EXPECT_GT(climbed, 30);
    EXPECT_NEAR(car_->transform().position().y - parked.y, climbed * std::sin(glm::radians(slope)),
                0.5f);
    EXPECT_LT(std::abs(delta_angle(0, yaw())), 2.0f);
  }
}

// Trigger volumes on the road: the wheels roll over a flat one (their rays
// see through triggers) and a parking spot hears the car come in.
class Arrivals : public Component {
 public:
  int count = 0;
  void on_trigger_enter(Collider&) override { ++count; }
};

TEST_F(CarTest, RollsThroughTriggersOnAllFourWheels) {
  load(car_scene(0, "", R"(,
    {"name": "Strip", "position": [0, 0.05, 15], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [6, 0.1, 6]}]},
    {"name": "Spot", "position": [0, 1, 25], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 6]}]})"));
  auto* spot = engine().find("Spot")->add_component<Arrivals>();
  controls(0.5f, 0);
  int fewest = 4;
  const float height = car_->transform().position().y;
  float highest = height;
  while (car_->transform().position().z < 30) {
    frames(1);
    fewest = std::min(fewest, controller_->vehicle().grounded_wheels());
    highest = std::max(highest, car_->transform().position().y);
  }
  EXPECT_EQ(fewest, 4);
  EXPECT_LT(highest - height, 0.03f);  // not lifted by the strip either
  EXPECT_EQ(spot->count, 1);
}

TEST_F(CarTest, WithoutABodyTheControllerDoesNothing) {
  write_scene("S", R"({"objects": [{"name": "Car", "position": [0, 1, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 4]}, {"type": "CarController"}]}]})");
  ASSERT_EQ(engine().load_scene_now("S"), "");
  controls(1, 1);
  frames(20);
  EXPECT_EQ(engine().find("Car")->transform().position(), Vec3(0, 1, 0));
  EXPECT_EQ(engine().find("Car")->get_component<CarController>()->vehicle().wheel_count(), 0);
}

// Headless runs repeat exactly: the same drive twice ends bit for bit alike.
TEST_F(CarTest, ADriveRepeatsExactly) {
  Vec3 ends[2];
  for (Vec3& end : ends) {
    make_engine();
    load(car_scene(0));
    controls(0.8f, 0.6f);
    frames(200);
    controls(-1, -0.3f);
    frames(100);
    end = car_->transform().position();
  }
  EXPECT_EQ(ends[0], ends[1]);
}

TEST_F(CarTest, KeepsDrivingWhenItsBodyIsRebuilt) {
  load(car_scene(0));
  reach(8);
  // A collider switched off and on makes the world build a new Bullet body.
  auto* box = car_->get_component<BoxCollider>();
  box->set_enabled(false);
  box->set_enabled(true);
  const float z = car_->transform().position().z;
  frames(100);
  EXPECT_GT(car_->transform().position().z, z + 10);
  EXPECT_EQ(controller_->vehicle().grounded_wheels(), 4);
}

TEST_F(CarTest, EngineSoundRunsWhileDrivenAndRisesWithSpeed) {
  load(car_scene(0));
  auto* engine_sound = car_->find("Sounds")->find("Engine")->get_component<AudioSource>();
  EXPECT_TRUE(engine_sound->is_playing());
  EXPECT_NEAR(engine_sound->pitch(), controller_->idle_pitch, 0.01f);
  reach(10);
  frames(1);
  EXPECT_NEAR(engine_sound->pitch(), 0.8f + 1.0f * controller_->forward_speed() / 20, 0.05f);
  panel_->set_active(false);
  frames(1);
  EXPECT_FALSE(engine_sound->is_playing());
}

TEST_F(CarTest, ChaseCameraSnapsBehindTheCarAndFollowsItsHeading) {
  load(car_scene(0, "",
                 R"(, {"name": "Camera", "position": [50, 20, 50], "components": [
             {"type": "CarChaseCamera", "target": "Car", "enabled": false}]})"));
  auto* chase = engine().find("Camera")->get_component<CarChaseCamera>();
  Transform& cam = engine().find("Camera")->transform();
  chase->set_enabled(true);
  const Vec3 car = car_->transform().position();
  EXPECT_NEAR(cam.position().x, car.x, 0.01f);
  EXPECT_NEAR(cam.position().y, car.y + 2.5f, 0.01f);
  EXPECT_NEAR(cam.position().z, car.z - 6, 0.01f);

  // After a quarter turn to the right the camera comes round behind (-X).
  reach(8);
  controls(0.4f, 1);
  while (delta_angle(0, yaw()) < 90) frames(1);
  controls(0, 0);
  input().press("Handbrake");
  frames(150);
  Vec3 back = cam.position() - car_->transform().position();
  back.y = 0;
  Vec3 heading = car_->transform().forward();
  heading.y = 0;
  EXPECT_GT(heading.x, 0.9f);  // it did turn right
  EXPECT_NEAR(glm::length(back), 6, 0.2f);
  EXPECT_GT(glm::dot(normalized(back), -normalized(heading)), 0.99f);
  EXPECT_GT(glm::dot(cam.forward(), car_->transform().forward()), 0.9f);

  // Backing up, it stays behind the car rather than swinging to the front.
  input().release("Handbrake");
  controls(-1, 0);
  frames(150);
  ASSERT_LT(controller_->forward_speed(), -3);
  back = cam.position() - car_->transform().position();
  back.y = 0;
  EXPECT_GT(glm::dot(normalized(back), -normalized(heading)), 0.99f);
}

}  // namespace
}  // namespace engine
