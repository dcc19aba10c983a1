// The follow camera, the shakes and the noise wobble, and the objective arrow.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/camera/ArrowLookAt.h"
#include "game/camera/CameraShake.h"
#include "game/camera/CameraSmoothFollow.h"
#include "game/camera/Noise.h"
#include "game/camera/ShakeObject.h"
#include "game/mission/CamStats.h"
#include "game/mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/math/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// A tolerance of 0 demands exact equality, which the tests use for a camera that must not have
// moved at all.
void expect_near(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// How closely the object's forward axis points at `point` (1: exactly).
float facing(const GameObject& o, const Vec3& point) {
  // Both vectors have unit length, so the dot product is the cosine of the angle between them: 0
  // at a right angle, -1 when facing away.
  return glm::dot(o.transform().forward(), engine::normalized(point - o.transform().position()));
}

class CameraEffectsTest : public engine::testing::EngineTest {
 protected:
  // The shakes draw from the shared generator, so a fixed seed makes every run see the same jolts.
  CameraEffectsTest() { engine::Random::seed(7); }
};

// --- ShakeObject ---------------------------------------------------------

class ShakeTest : public CameraEffectsTest {
 protected:
  ShakeTest() : cam(engine().create_object("Camera")) {
    cam.transform().set_position(Vec3(0, 2, -5));
    shake = cam.add_component<ShakeObject>();
    // Without these frames the component's own first active frame would be counted in the first
    // run of a test.
    frames(2);  // the starting values: one still frame, then idle
  }
  // Runs frames and returns how many of them moved the camera, and the
  // largest single move.
  std::pair<int, float> run(int n, float dt = 0.02f) {
    int moved = 0;
    float largest = 0;
    for (int i = 0; i < n; ++i) {
      // The move is measured from the previous frame and not from the starting point, because a
      // shaken camera need not return to where it began.
      const Vec3 before = cam.transform().position();
      engine().step(dt);
      const Vec3 step = cam.transform().position() - before;
      EXPECT_EQ(step.z, 0) << "the jolt stays in the world's x-y plane";
      if (glm::length(step) > 0) ++moved;
      largest = std::max(largest, glm::length(step));
    }
    return {moved, largest};
  }
  GameObject& cam;
  ShakeObject* shake;
};

TEST_F(ShakeTest, StartingValuesGiveOneStillFrameThenIdle) {
  EXPECT_LT(shake->shakeTimer, 0);
  expect_near(cam.transform().position(), Vec3(0, 2, -5), 0);
}

TEST_F(ShakeTest, ALaterSmallerCallReplacesPowerAndTime) {
  shake->ShakeCamera(1.0f, 1.0f);
  // Five frames use up 0.1 s of the 1 s asked for, so the strong shake is still running when the
  // weaker call arrives. Had the longer time been kept, all ten frames of the second run would
  // move.
  auto [strong, strong_largest] = run(5);
  EXPECT_EQ(strong, 5);
  EXPECT_GT(strong_largest, 0.05f);
  // 0.05 s left of the weaker shake: frames at 0.05, 0.03 and 0.01 left.
  shake->ShakeCamera(0.01f, 0.05f);
  auto [weak, weak_largest] = run(10);
  EXPECT_EQ(weak, 3);
  // The amount bounds the length of a single jolt, so nothing of the earlier power of 1 may be
  // left over.
  EXPECT_LE(weak_largest, 0.01f);
  EXPECT_LT(shake->shakeTimer, 0);
}

TEST_F(ShakeTest, DurationDecidesTheFramesThatShake) {
  struct Case {
    float duration;
    int frames_moved;
  };
  // A frame shakes while the timer is not below zero, and then takes its 0.02 s off. So 0 still
  // gives one jolt, -0.01 gives none, 0.02 gives two (at 0.02 and 0), and 0.1 gives six (at 0.1,
  // 0.08, 0.06, 0.04, 0.02 and 0).
  for (Case c : {Case{0, 1}, Case{-0.01f, 0}, Case{0.02f, 2}, Case{0.1f, 6}}) {
    shake->ShakeCamera(0.5f, c.duration);
    EXPECT_EQ(run(10).first, c.frames_moved) << c.duration;
  }
}

TEST_F(ShakeTest, FreezesWhileTimeStandsStill) {
  shake->ShakeCamera(0.5f, 0.3f);
  // With a time scale of 0 the frames still run, but neither the position nor the timer may
  // change. The shake is held, not cancelled, and goes on with its full 0.3 s once time moves
  // again.
  engine().clock().set_time_scale(0);
  const Vec3 before = cam.transform().position();
  run(20);
  expect_near(cam.transform().position(), before, 0);
  EXPECT_FLOAT_EQ(shake->shakeTimer, 0.3f);
  engine().clock().set_time_scale(1);
  EXPECT_GT(run(1).first, 0);
}

// --- Noise and CameraShake -----------------------------------------------

TEST_F(CameraEffectsTest, NoiseDrawsItsSeedXThenYAndMovesAlongTheDiagonal) {
  engine::Random::seed(42);
  // A private generator with the same seed repeats the shared one's sequence, so it foretells the
  // two values the constructor draws.
  engine::RandomGenerator same(42);
  Noise n(3);
  const float x = same.value();
  const float y = same.value();
  EXPECT_EQ(n.Seed(), engine::Vec2(x, y));
  // Next advances by speed times the current frame step, so a frame has to run first to give that
  // step a value.
  frames(1);  // the frame step now reads 0.02
  for (int i = 0; i < 50; ++i) {
    const float v = n.Next();
    EXPECT_GE(v, -1);
    EXPECT_LE(v, 1);
  }
  // Each call moves both coordinates by 3 x 0.02 = 0.06, which makes 3 after fifty calls. All
  // fifty happen within one frame, so the advance goes by calls and not by frames.
  EXPECT_NEAR(n.Seed().x - x, 50 * 3 * 0.02f, 1e-4f);
  EXPECT_NEAR(n.Seed().y - y, 50 * 3 * 0.02f, 1e-4f);

  // At speed 0 the sampled point never moves, so the noise keeps returning one value.
  Noise still(0);
  const float first = still.Next();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(still.Next(), first);
}

TEST_F(CameraEffectsTest, CameraShakeWobblesAroundItsStartAndOverridesOtherMoves) {
  GameObject& o = engine().create_object("Wobbly");
  o.transform().set_position(Vec3(10, 5, 3));
  auto* wobble = o.add_component<CameraShake>();
  // The component takes its centre when it starts. This frame lets that happen at (10, 5, 3),
  // before the loop begins to push the object away.
  frames(1);
  const Vec3 centre(10, 5, 3);
  float spread_x = 0;
  for (int i = 0; i < 500; ++i) {
    o.transform().translate(Vec3(100, 100, 100));  // overwritten by the next frame
    frames(1);
    const Vec3 offset = o.transform().position() - centre;
    // Each axis adds a large and a small wobble, and noise stays within -1 to 1, so the two radii
    // together are the furthest it can stray.
    EXPECT_LE(std::abs(offset.x), wobble->bigRadius + wobble->smallRadius);
    EXPECT_LE(std::abs(offset.y), wobble->bigRadius + wobble->smallRadius);
    // The position is rebuilt from the stored centre, so the push of 100 along z has to vanish
    // completely.
    EXPECT_EQ(offset.z, 0);
    spread_x = std::max(spread_x, std::abs(offset.x));
  }
  EXPECT_GT(spread_x, 0.1f);  // it does move
}

TEST_F(CameraEffectsTest, CameraShakeGeneratorsDrawTheirSeedsInOrder) {
  engine::Random::seed(5);
  engine::RandomGenerator same(5);
  GameObject& o = engine().create_object("Wobbly");
  // The generators are built when the component starts, so a speed set between adding it and the
  // first step still reaches them.
  o.add_component<CameraShake>()->bigSpeed = 0.25f;
  engine().step(0);  // starts it without moving time
  const char* order[] = {"noiseBigX", "noiseBigY", "noiseSmallX", "noiseSmallY"};
  // The two big generators share the speed set above; the two small ones keep the component's
  // default of 2.
  const float speeds[] = {0.25f, 0.25f, 2, 2};
  const auto* cls = engine::Registry::instance().find("CameraShake");
  ASSERT_NE(cls, nullptr);
  for (int i = 0; i < 4; ++i) {
    const engine::Field* f = cls->find_field(order[i]);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->settable);
    // Writing a field needs a context that can turn objects into references. These fields hold
    // only numbers, so a null answer will do.
    struct NoRefs : engine::SaveContext {
      engine::Json object_ref(const GameObject*) override { return nullptr; }
    } ctx;
    const engine::Json j = f->write(*o.get_component<CameraShake>(), ctx);
    // Each generator takes two draws, x and then y, eight in all. Building them in another order,
    // or drawing one value more in between, would shift every later pair. The zero-length step
    // matters too, since any advance would move the seeds off the drawn values.
    const float x = same.value();
    const float y = same.value();
    EXPECT_EQ(j["seed"][0].get<float>(), x) << order[i];
    EXPECT_EQ(j["seed"][1].get<float>(), y) << order[i];
    EXPECT_EQ(j["speed"].get<float>(), speeds[i]) << order[i];
  }
}

// --- CameraSmoothFollow --------------------------------------------------

class FollowTest : public CameraEffectsTest {
 protected:
  FollowTest() : target(engine().create_object("Soldier")), cam(engine().create_object("Cam")) {
    engine().service<engine::PhysicsWorld>().set_gravity(Vec3(0));
    target.transform().set_position(Vec3(4, 1, 2));
    // With the soldier facing +x, behind him is toward -x: the wanted camera point is (4 -
    // distance, 1 + height, 2).
    target.transform().set_euler_angles(Vec3(0, 90, 0));  // facing +x
    cam.transform().set_position(Vec3(0, 10, 0));
    follow = cam.add_component<CameraSmoothFollow>();
    follow->target = &target;
  }
  // The record goes on the target, not on the camera. Its rotationDamping of 99 is a marker that
  // must never turn up in the camera's own value. Call this before the first frame, because the
  // camera reads the record when it starts.
  CamStats& record(float distance, float height, float heightDamping) {
    auto* r = target.add_component<CamStats>();
    r->distance = distance;
    r->height = height;
    r->heightDamping = heightDamping;
    r->rotationDamping = 99;
    return *r;
  }
  // The wall is thin along x, the line from soldier to camera, with faces 0.1 either side of its
  // centre. It is 10 wide along y and z, so that line cannot pass beside it.
  GameObject& wall(const Vec3& position, int layer) {
    GameObject& w = engine().create_object("Wall");
    w.set_layer(layer);
    w.transform().set_position(position);
    w.add_component<engine::BoxCollider>()->set_size(Vec3(0.2f, 10, 10));
    return w;
  }
  GameObject& target;
  GameObject& cam;
  CameraSmoothFollow* follow;
};

TEST_F(FollowTest, TheTargetsRecordReplacesDistanceHeightAndDampingOnce) {
  CamStats& r = record(6, 2, 4);
  follow->rotationDamping = 7;
  frames(1);
  EXPECT_EQ(follow->distance, 6);
  EXPECT_EQ(follow->height, 2);
  EXPECT_EQ(follow->damping, 4);
  // Neither the record's 99 nor a default: the camera's own rotation damping stays as the test set
  // it.
  EXPECT_EQ(follow->rotationDamping, 7);
  r.distance = 50;  // read at start only
  frames(1);
  EXPECT_EQ(follow->distance, 6);
}

TEST_F(FollowTest, WithoutARecordTheCameraKeepsItsOwnValues) {
  frames(1);
  EXPECT_EQ(follow->distance, 3);
  EXPECT_EQ(follow->height, 3);
  EXPECT_EQ(follow->damping, 5);
}

TEST_F(FollowTest, OneStepClosesByStepTimesDamping) {
  record(6, 2, 5);  // 0.02 s x 5 = a tenth of the way
  follow->smoothRotation = true;
  const Vec3 start = cam.transform().position();
  const Quat start_rotation = cam.transform().rotation();
  frames(1);
  // The wanted point is (-2, 3, 2). A tenth of the way there from (0, 10, 0) gives (-0.2, 9.3,
  // 0.2).
  const Vec3 wanted = Vec3(4 - 6, 1 + 2, 2);
  const Vec3 expected = start + (wanted - start) * 0.1f;
  expect_near(cam.transform().position(), expected);
  // A fifth of the way round (0.02 x 10) toward looking at the soldier.
  const Quat look = engine::look_rotation(Vec3(4, 1, 2) - expected, Vec3(0, 1, 0));
  const float full = engine::angle_between(start_rotation, look);
  // Turning a fifth of the way along the shortest arc leaves four fifths of the angle still to go.
  EXPECT_NEAR(engine::angle_between(cam.transform().rotation(), look), full * 0.8f, 0.5f);
}

TEST_F(FollowTest, LargeDampingSitsOnTheWantedPointBehindOrInFront) {
  for (bool behind : {true, false}) {
    follow->followBehind = behind;
    // Without smoothing the camera turns fully in one frame, so the direction can be checked
    // closely below.
    follow->smoothRotation = false;
    follow->target->transform().set_euler_angles(Vec3(0, 90, 30));  // rolled, too
    CamStats* r = target.get_component<CamStats>();
    // The record is added in the first pass only. The second pass finds it again, and the camera
    // has already taken its values.
    if (!r) r = &record(5, 2, 50);  // 0.02 x 50 = 1: no smoothing
    frames(3);
    // The offset is turned with the target, roll included, so the height runs along his tilted up
    // axis and not the world's.
    const Vec3 wanted = target.transform().transform_point(Vec3(0, 2, behind ? -5 : 5));
    expect_near(cam.transform().position(), wanted);
    EXPECT_NEAR(facing(cam, target.transform().position()), 1, 1e-4f) << behind;
    // Up follows the target's own up.
    EXPECT_GT(glm::dot(cam.transform().up(), target.transform().up()), 0.9f) << behind;
  }
}

TEST_F(FollowTest, AWallOnTheDefaultLayerPullsTheCameraInAtOnceOthersDoNot) {
  // Damping 1 closes 0.02 of the gap in a frame: the height goes from 10 toward 1 by 0.18, to
  // about 9.82. Height 0 keeps the line to the camera level.
  record(6, 0, 1);  // heavily smoothed, so only the pull-in can reach the wall this step
  target.transform().set_euler_angles(Vec3(0, 90, 0));
  // The soldier carries a body of his own on the default layer; the line
  // starts inside it and must not stop there.
  target.add_component<engine::CapsuleCollider>();
  wall(Vec3(4 - 3, 1, 2), 8);  // half way back, on another layer: seen through
  frames(1);
  EXPECT_GT(glm::distance(cam.transform().position(), Vec3(4 - 6, 1, 2)), 1);
  EXPECT_LT(cam.transform().position().y, 10);
  EXPECT_GT(cam.transform().position().y, 8);  // a tenth of the way down, still smoothing

  GameObject& w = wall(Vec3(4 - 3, 1, 2), 0);
  (void)w;
  frames(1);
  // The wall's centre is at x = 1 and its face toward the soldier at 1.1, which is where the line
  // from him stops. Smoothing alone would have left the camera near y = 9.6.
  expect_near(cam.transform().position(), Vec3(4 - 3 + 0.1f, 1, 2), 0.02f);
}

TEST_F(FollowTest, StopsWhenDisabledOrWhileTimeStandsStill) {
  // The slow damping leaves the camera well short of its wanted point, so standing still cannot be
  // mistaken for having arrived.
  record(6, 2, 1);
  frames(2);
  follow->set_enabled(false);
  Vec3 before = cam.transform().position();
  frames(5);
  expect_near(cam.transform().position(), before, 0);
  follow->set_enabled(true);
  engine().clock().set_time_scale(0);
  before = cam.transform().position();
  frames(5);
  expect_near(cam.transform().position(), before, 0);
}

// --- ArrowLookAt ---------------------------------------------------------

TEST_F(CameraEffectsTest, ArrowPointsAtTheCurrentObjectiveAndStopsAtGameOver) {
  // The arrow is never handed the manager or the objective list; it has to find them itself.
  GameObject& controller = engine().create_object("GameController");
  auto* gm = controller.add_component<GameManager>();
  GameObject& first = engine().create_object("Reach");
  first.transform().set_position(Vec3(0, 0, 50));
  GameObject& second = engine().create_object("Destroy");
  second.transform().set_position(Vec3(-30, 10, 0));
  gm->objectives = {&first, &second};
  GameObject& arrow = engine().create_object("Arrow");
  arrow.transform().set_position(Vec3(0, 2, 0));
  auto* look = arrow.add_component<ArrowLookAt>();
  look->target = &second;  // a scene value: replaced on the first frame

  frames(1);
  EXPECT_EQ(look->target.get(), &first);
  EXPECT_NEAR(facing(arrow, first.transform().position()), 1, 1e-5f);
  // The index is read again while running, so a change shows on the next frame without any call to
  // the arrow.
  gm->current_Objective = 1;
  frames(1);
  EXPECT_NEAR(facing(arrow, second.transform().position()), 1, 1e-5f);

  // An index outside the list leaves the arrow as it was.
  gm->current_Objective = 2;
  frames(1);
  EXPECT_EQ(look->target.get(), &second);

  // Index 0 is valid again and would swing the arrow back to the first objective, so only gameOver
  // can be holding it.
  gm->current_Objective = 0;
  gm->gameOver = true;
  frames(3);
  EXPECT_EQ(look->target.get(), &second);
  EXPECT_NEAR(facing(arrow, second.transform().position()), 1, 1e-5f);
}

}  // namespace

namespace {

// Scene files and the runner see every field by its name, in declared
// order; run-time state is printable but refused from scene files.
TEST(CameraAndAimFieldsTest, DeclaredInOrderWithRunTimeStateMarked) {
  struct Expected {
    const char* cls;
    std::vector<std::pair<const char*, bool>> fields;  // name, settable
  };
  // The order of the entries is part of the check. A field that is added, renamed, moved or
  // changed in its settable mark needs the same change here.
  const Expected table[] = {
      {"CameraSmoothFollow",
       {{"target", true},
        {"distance", true},
        {"height", true},
        {"damping", true},
        {"smoothRotation", true},
        {"followBehind", true},
        {"rotationDamping", true},
        {"groundClearance", true},
        {"followStats", false}}},
      {"ShakeObject", {{"shakeTimer", true}, {"shakeAmount", true}}},
      {"CameraShake",
       {{"myTransform", false},
        {"initPos", false},
        {"bigRadius", true},
        {"bigSpeed", true},
        {"smallRadius", true},
        {"smallSpeed", true},
        {"noiseBigX", false},
        {"noiseBigY", false},
        {"noiseSmallX", false},
        {"noiseSmallY", false}}},
      {"ArrowLookAt", {{"target", true}}},
      {"TouchAim",
       {{"objectToRotateH", true},
        {"objectToRotateV", true},
        {"orbitX", false},
        {"orbitY", false},
        {"minOrbitY", true},
        {"maxOrbitY", true},
        {"orbitXSpeed", true},
        {"orbitYSpeed", true},
        {"smoothing", true},
        {"orbitPosition", false},
        {"orbitRotationH", false},
        {"orbitRotationV", false}}},
      {"PlayerBulletMover", {{"Lifetime", true}, {"Speed", true}, {"damage", true}}},
      {"BulletScript",
       {{"damage", true}, {"hitEffect", true}, {"part", false}, {"collisionEvents", false}}},
  };
  for (const Expected& e : table) {
    const engine::ComponentClass* cls = engine::Registry::instance().find(e.cls);
    ASSERT_NE(cls, nullptr) << e.cls;
    // Comparing the counts first keeps the index below in range for both lists. A failed assertion
    // ends the whole test, so the classes after it go unchecked in that run.
    ASSERT_EQ(cls->fields.size(), e.fields.size()) << e.cls;
    for (std::size_t i = 0; i < e.fields.size(); ++i) {
      EXPECT_EQ(cls->fields[i].name, e.fields[i].first) << e.cls;
      EXPECT_EQ(cls->fields[i].settable, e.fields[i].second) << e.cls << "." << e.fields[i].first;
    }
  }
}

}  // namespace
