// Target cars (health, burst, burnt colour, removal), a car's engine pitch
// and a helicopter's rotors.

#include <gtest/gtest.h>

#include "game/vehicles/AH_AnimationHelper.h"
#include "game/vehicles/CarDamage.h"
#include "game/vehicles/CarSound.h"
#include "platform/audio/audio_source.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "tests/game/support/skirmish_fixture.h"

namespace game_testing {
namespace {

using engine::Vec4;

// Spawns a target car or a helicopter, changes its component from outside, lets game time pass and
// reads the result from renderers, sounds, particles and rotations. Car tests look up a part's
// colour by child index. The rotor tests build on the same fixture and get their helicopter with
// its acceleration mode and target speed already set. Time moves only through the frame and
// seconds calls, so their order and lengths are part of what is tested.
class VehicleTest : public SkirmishTest {
 protected:
  Vec4 color(GameObject& car, int child) {
    return car.child(child)->get_component<engine::MeshRenderer>()->color;
  }
};

// The car starts with 20 health: 15 off leaves 5, 5 more gives exactly 0, and the late hit takes
// it to -5. That last hit still counts against health but must not schedule the mission check
// again.
TEST_F(VehicleTest, CarAtZeroBurstsTurnsBlackAndGoesTellingTheMissionOnce) {
  GameObject& car = spawn("TargetCar", {0, 0, 20}, &objective());
  // Tells later whether the car still exists; the plain reference must not be used once it has
  // been removed.
  const engine::Ref<GameObject> ref(car);
  auto* damage = car.get_component<CarDamage>();
  damage->ReduceCarHealth(15);
  EXPECT_EQ(color(car, 0), Vec4(0.75f, 0.1f, 0.1f, 1));
  EXPECT_FALSE(gm().is_invoking("CheckSubObjective"));
  damage->ReduceCarHealth(5);  // exactly 0
  EXPECT_EQ(color(car, 0), Vec4(0, 0, 0, 1));
  EXPECT_EQ(color(car, 1), Vec4(0, 0, 0, 1));
  EXPECT_TRUE(gm().is_invoking("CheckSubObjective"));
  gm().cancel_invoke("CheckSubObjective");  // so that a second telling would show
  frame();
  EXPECT_EQ(count("Blast"), 1);
  seconds(2.05);
  EXPECT_EQ(count("Blast"), 0);  // the burst goes after 2 s
  EXPECT_TRUE(ref);
  damage->ReduceCarHealth(5);
  EXPECT_FLOAT_EQ(damage->health, -5);
  EXPECT_FALSE(gm().is_invoking("CheckSubObjective"));
  seconds(1);
  EXPECT_FALSE(ref);  // removed 3 s after
}

// The expected pitch is 1 + 0.03 x speed: 1.6 at 20 and 2.8 at 60, with no cap up to there.
// Exactly 2 still counts as idling.
TEST_F(VehicleTest, EnginePitchFollowsSpeedAboveTwoAndIdlesBelow) {
  GameObject& car = spawn("TargetCar", {0, 0, 20});
  auto* body = car.get_component<engine::RigidBody>();
  auto* sound = car.get_component<engine::AudioSource>();
  GameObject& idle = *car.find("IdleSound");
  struct Case {
    float speed;
    bool engine_heard;
    // Compared only when the engine is heard; the 0 in the idle cases is a filler.
    float pitch;
  };
  for (const Case c : {Case{0, false, 0}, Case{2, false, 0}, Case{2.0001f, true, 1.06f},
                       Case{20, true, 1.6f}, Case{60, true, 2.8f}}) {
    SCOPED_TRACE(c.speed);
    body->set_velocity({0, 0, c.speed});
    frame();
    EXPECT_EQ(sound->mute(), !c.engine_heard);
    EXPECT_EQ(idle.active_self(), !c.engine_heard);
    if (c.engine_heard) {
      EXPECT_NEAR(sound->pitch(), c.pitch, 1e-4);
    }
  }
}

class RotorTest : public VehicleTest {
 protected:
  AH_AnimationHelper& heli(bool accelerate, float target_rpm = 0.5f) {
    GameObject& h = spawn("Helicopter", {30, 0, 0});
    auto* a = h.get_component<AH_AnimationHelper>();
    a->useAcceleration = accelerate;
    a->targetRPM = target_rpm;
    return *a;
  }
};

TEST_F(RotorTest, WithoutAccelerationTheRotorsJumpToTheTargetWithAFloorOfThirtyPercent) {
  AH_AnimationHelper& a = heli(false, 0);
  frame();
  EXPECT_FLOAT_EQ(a.currentRPM, 0.3f);
  // Taken after the first frame has set the speed, so the next frame alone accounts for the
  // measured turn.
  const engine::Quat before = a.mainRotor->transform().local_rotation();
  frame(0.1f);
  // -1460 x 0.3 x 0.1 = -43.8 degrees about its own Y axis.
  EXPECT_NEAR(engine::angle_between(before, a.mainRotor->transform().local_rotation()), 43.8, 0.01);
  auto* sound = a.helicopterSound.get();
  EXPECT_TRUE(sound->is_playing());
  EXPECT_NEAR(sound->pitch(), 0.4f, 1e-5);
  EXPECT_NEAR(sound->volume(), 0.8f * 0.9999f, 1e-4);
  auto* exhaust = a.exhaustParticles.get();
  EXPECT_TRUE(exhaust->is_playing());
  EXPECT_FLOAT_EQ(exhaust->main().start_speed, 1.2f);
  EXPECT_EQ(exhaust->main().max_particles, 30);
}

TEST_F(RotorTest, SpinsUpAndDownAtTwentyPercentASecondAndStopsWithSoundAndExhaust) {
  AH_AnimationHelper& a = heli(true, 1);
  seconds(2.5);
  EXPECT_NEAR(a.currentRPM, 0.5f, 0.03f);  // 0.2 a second from rest
  // Without the cap, 5.5 s at 0.2 a second would give 1.1.
  seconds(3);
  EXPECT_FLOAT_EQ(a.currentRPM, 1);  // capped at the target
  a.engineOn = false;
  seconds(1);
  EXPECT_NEAR(a.currentRPM, 0.8f, 0.01f);
  EXPECT_TRUE(a.helicopterSound->is_playing());
  // 0.8 less 4.1 x 0.2 would fall below 0, so this also shows that the speed stops at 0.
  seconds(4.1);
  EXPECT_FLOAT_EQ(a.currentRPM, 0);
  frame();
  EXPECT_FALSE(a.helicopterSound->is_playing());
  EXPECT_FALSE(a.exhaustParticles->is_playing());
  const engine::Quat still = a.mainRotor->transform().local_rotation();
  frames(5);
  EXPECT_EQ(a.mainRotor->transform().local_rotation(), still);
}

TEST_F(RotorTest, MissingRotorWarnsAndDoesNothingMissingSoundStillSpins) {
  GameObject& h = engine().create_object("Chopper");
  GameObject& rotor = engine().create_object("Rotor", &h);
  auto* a = h.add_component<AH_AnimationHelper>();  // set up when added: no rotors yet
  EXPECT_TRUE(log_.contains("Chopper: the rotors will not turn because no main rotor"));
  EXPECT_TRUE(log_.contains("no tail rotor"));
  // With the engine on, a speed of 0 can only come from the missing rotors.
  a->engineOn = true;
  frames(3);
  EXPECT_FLOAT_EQ(a->currentRPM, 0);
  a->mainRotor = &rotor;
  a->tailRotor = &rotor;
  // Setup already ran without rotors when the component was added, so it is run again by hand
  // after they are assigned.
  a->ControlSetup();
  frame();
  EXPECT_FLOAT_EQ(a->currentRPM, 0.3f);  // spins without sound or exhaust
}

}  // namespace
}  // namespace game_testing
