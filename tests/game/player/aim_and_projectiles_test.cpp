// Touch aim on the drag surface, the soldier's bullets through real physics,
// and the particle bullets' hit reports.

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>

#include "game/enemies/EnemyFireGrounded.h"
#include "game/enemies/EnemyShooting.h"
#include "game/player/BulletScript.h"
#include "game/player/PlayerBulletMover.h"
#include "game/player/TouchAim.h"
#include "game/vehicles/CarDamage.h"
#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/data/prefab.h"
#include "platform/data/settings_store.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/settings_panel.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

std::string game_template(const std::string& name) {
  std::ifstream in(std::string(GAME_SOURCE_DIR) + "/tests/game/data/templates/" + name + ".json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- TouchAim ------------------------------------------------------------

// The aim as a scene binds it: the camera rig turns, its pivot tilts, and
// the surface sends its drags to the rig's TouchAim.
const char* kAimScene = R"({"objects": [
  {"name": "Rig", "rotation": [0, 30, 0],
   "components": [{"type": "TouchAim", "objectToRotateH": "Rig", "objectToRotateV": "Rig/Pivot"}],
   "children": [{"name": "Pivot", "rotation": [PITCH, 0, 0]}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
    {"name": "TouchPannal", "position": [300, 0, 0],
     "components": [{"type": "RectTransform", "sizeDelta": [600, 500]},
       {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "DragSurface", "onDrag": ["Rig"]}]}]}
]})";

class TouchAimTest : public engine::testing::EngineTest {
 protected:
  void start(float pitch) {
    std::string scene = kAimScene;
    scene.replace(scene.find("PITCH"), 5, std::to_string(pitch));
    write_scene("Aim", scene);
    ASSERT_EQ(engine().load_scene_now("Aim"), "");
    frames(1);
  }
  void drag(const Vec2& pixels) {
    ASSERT_EQ(engine::WidgetDriver::drag(engine(), "Canvas/TouchPannal", pixels), "");
    frames(1);
  }
  GameObject& at(const char* path) { return *engine().find_by_path(path); }
  float pitch() {
    const float p = at("Rig/Pivot").transform().euler_angles().x;
    return p > 180 ? p - 360 : p;
  }
  float yaw() { return at("Rig").transform().euler_angles().y; }
};

TEST_F(TouchAimTest, StartsFromTheSceneAndAimsTheApplicationAt60Fps) {
  start(350);  // tilted up by 10
  EXPECT_EQ(engine().service<engine::AppSettings>().target_frame_rate(), 60);
  // A tiny drag: the aim stays where the scene put it, not snapped to 80.
  drag(Vec2(0, 1));
  EXPECT_NEAR(pitch(), -10.02f, 1e-3f);
  EXPECT_NEAR(yaw(), 30, 1e-3f);
}

TEST_F(TouchAimTest, DragTurnsAndTiltsWithinTheLimits) {
  struct Case {
    Vec2 pixels;
    float yaw, pitch;
  };
  start(10);
  // 0.02 degrees per pixel; dragging up tilts up (negative pitch).
  for (const Case& c : {Case{Vec2(500, 0), 40, 10}, Case{Vec2(0, 500), 40, 0},
                        Case{Vec2(0, 5000), 40, -20},  // stops at the highest upward tilt
                        Case{Vec2(-1000, -2000), 20, 20},
                        Case{Vec2(0, -10000), 20, 80}}) {  // and at the lowest downward one
    drag(c.pixels);
    EXPECT_NEAR(yaw(), c.yaw, 1e-2f) << c.pixels.x << "," << c.pixels.y;
    EXPECT_NEAR(pitch(), c.pitch, 1e-2f) << c.pixels.x << "," << c.pixels.y;
  }
  // The rig is a pure yaw; the pivot's own yaw and roll are kept.
  EXPECT_NEAR(at("Rig").transform().euler_angles().x, 0, 1e-3f);
  EXPECT_NEAR(at("Rig").transform().euler_angles().z, 0, 1e-3f);
}

// The player's aim settings from the settings panel hold at the next drag.
TEST_F(TouchAimTest, FollowsThePlayersAimSensitivityAndInvertedAim) {
  struct Case {
    int sensitivity, invert;
    float yaw, pitch;  // after a drag of (100, 100) from yaw 30, pitch 10
  };
  for (const Case& c : {Case{100, 0, 32, 8}, Case{200, 0, 34, 6}, Case{50, 1, 31, 11}}) {
    engine().settings().set(engine::SettingsPanel::kAimSensitivity, c.sensitivity);
    engine().settings().set(engine::SettingsPanel::kInvertAim, c.invert);
    start(10);
    drag(Vec2(100, 100));
    EXPECT_NEAR(yaw(), c.yaw, 1e-2f) << c.sensitivity << " " << c.invert;
    EXPECT_NEAR(pitch(), c.pitch, 1e-2f) << c.sensitivity << " " << c.invert;
  }
}

// --- PlayerBulletMover ---------------------------------------------------

class ProjectileTest : public engine::testing::EngineTest {
 protected:
  ProjectileTest() {
    write_template("PlayerBullet", game_template("PlayerBullet"));
    write_template("BulletHitEffect", game_template("BulletHitEffect"));
    engine().service<engine::PhysicsWorld>().set_gravity(Vec3(0));
    floor_ = &engine().create_object("Floor");  // far below: nothing should reach it
    floor_->transform().set_position(Vec3(0, -50, 0));
    floor_->add_component<engine::BoxCollider>()->set_size(Vec3(100, 1, 100));
  }
  // A copy of the bullet template at `from`, aimed at `at`.
  Ref<GameObject> fire(const Vec3& from, const Vec3& at, int lifetime = 2) {
    GameObject* b = engine().instantiate(engine::load_prefab(engine(), "PlayerBullet"), from,
                                         engine::look_rotation(at - from));
    EXPECT_NE(b, nullptr);
    b->get_component<PlayerBulletMover>()->Lifetime = lifetime;
    return b;
  }
  GameObject& target(const std::string& tag, const Vec3& position, float thickness = 0.2f,
                     bool trigger = false) {
    GameObject& o = engine().create_object("Target");
    o.set_tag(tag);
    o.transform().set_position(position);
    auto* box = o.add_component<engine::BoxCollider>();
    box->set_size(Vec3(3, 3, thickness));
    box->set_trigger(trigger);
    return o;
  }
  GameObject* floor_;
};

struct DamageCase {
  const char* tag;
  bool shooter, grounded, car;  // the damage components the target carries
  bool trigger;
  float shooter_health, grounded_health, car_health;  // after one bullet (each starts at 20)
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.tag << (c.shooter ? " shooter" : "") << (c.grounded ? " grounded" : "")
      << (c.car ? " car" : "") << (c.trigger ? " trigger" : " solid");
}

class ProjectileDamageTest : public ProjectileTest,
                             public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ProjectileDamageTest, DamagesByTagAndKindAndGoesAtFirstContact) {
  const DamageCase c = GetParam();
  // Thin, and 30 units off: the bullet crosses 1.6 units per step.
  GameObject& t = target(c.tag, Vec3(0, 0, 30), 0.2f, c.trigger);
  auto* shooter = c.shooter ? t.add_component<EnemyShooting>() : nullptr;
  auto* grounded = c.grounded ? t.add_component<EnemyFireGrounded>() : nullptr;
  auto* car = c.car ? t.add_component<CarDamage>() : nullptr;
  Ref<GameObject> bullet = fire(Vec3(0), Vec3(0, 0, 30));
  frames(15);
  EXPECT_TRUE(bullet.get() != nullptr) << "still on its way";
  frames(15);
  EXPECT_FALSE(bullet) << "gone at the first contact";
  if (shooter) {
    EXPECT_EQ(shooter->enemyHealth, c.shooter_health);
  }
  if (grounded) {
    EXPECT_EQ(grounded->enemyHealth, c.grounded_health);
  }
  if (car) {
    EXPECT_EQ(car->health, c.car_health);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ProjectileDamageTest,
    ::testing::Values(
        DamageCase{"Enemy", true, false, false, false, 10, 20, 20},  // stationary shooter
        DamageCase{"Enemy", false, true, false, false, 20, 20, 20},  // ground soldier: nothing
        DamageCase{"Enemy", true, true, true, true, 10, 20, 20},     // shooter only, via trigger
        DamageCase{"car", false, false, true, false, 20, 20, 10},    // target car
        DamageCase{"Car", false, false, true, false, 20, 20, 20},    // the player's car: nothing
        DamageCase{"enemy", true, false, false, false, 20, 20, 20},  // tags are exact
        DamageCase{"Untagged", true, false, true, true, 20, 20, 20}));

TEST_F(ProjectileTest, TwoTargetsCrossedInOneStepTakeOneBulletsDamage) {
  GameObject& a = target("car", Vec3(0, 0, 20), 0.1f);
  GameObject& b = target("car", Vec3(0, 0, 20.5f), 0.1f, true);
  auto* da = a.add_component<CarDamage>();
  auto* db = b.add_component<CarDamage>();
  Ref<GameObject> bullet = fire(Vec3(0, 0, 0.6f), Vec3(0, 0, 30));
  frames(30);
  EXPECT_FALSE(bullet);
  EXPECT_EQ(da->health + db->health, 30);
}

TEST_F(ProjectileTest, LifetimeRemovesItWhateverHappens) {
  // 0: gone at the end of its first frame.
  Ref<GameObject> quick = fire(Vec3(0), Vec3(0, 0, 1), 0);
  EXPECT_TRUE(quick.get() != nullptr);
  frames(1);
  EXPECT_FALSE(quick);

  Ref<GameObject> slow = fire(Vec3(0), Vec3(0, 0, 1), 1);
  frames(1);
  const Vec3 moved = slow->transform().position();
  frames(48);  // 0.98 s after it started
  ASSERT_TRUE(slow.get() != nullptr);
  EXPECT_GT(slow->transform().position().z, moved.z + 70) << "flies at 80 units a second";
  frames(2);
  EXPECT_FALSE(slow);
}

TEST_F(ProjectileTest, ABulletAimedAtAStationaryShooterReachesItAndDamagesIt) {
  // The shooter as a level sets it up: a standing body with a capsule.
  GameObject& shooter = engine().create_object("EnemyShooter");
  shooter.set_tag("Enemy");
  shooter.transform().set_position(Vec3(12, 1, 25));
  shooter.add_component<engine::CapsuleCollider>();
  auto* body = shooter.add_component<engine::RigidBody>();
  body->set_kinematic(true);
  auto* health = shooter.add_component<EnemyShooting>();
  frames(1);

  Ref<GameObject> bullet = fire(Vec3(0, 1.5f, 0), shooter.transform().position());
  for (int i = 0; i < 40 && bullet; ++i) frames(1);
  EXPECT_FALSE(bullet);
  EXPECT_EQ(health->enemyHealth, 10);
}

TEST_F(ProjectileTest, ASolidBodyInTheWayStopsItWithoutDamage) {
  // A solid bullet (not a trigger) reports collisions; it still goes at once.
  GameObject& crate = engine().create_object("Crate");
  crate.set_tag("Boxes");
  crate.transform().set_position(Vec3(0, 0, 10));
  crate.add_component<engine::BoxCollider>();
  crate.add_component<engine::RigidBody>();
  Ref<GameObject> bullet = fire(Vec3(0), Vec3(0, 0, 10));
  bullet->get_component<engine::SphereCollider>()->set_trigger(false);
  frames(20);
  EXPECT_FALSE(bullet);
}

// --- BulletScript --------------------------------------------------------

// Counts the hit reports a target receives and the events in each.
class HitCounter : public engine::Component {
 public:
  void on_particle_hit(const engine::ParticleHit& hit) override {
    ++reports;
    events += static_cast<int>(hit.events.size());
  }
  int reports = 0;
  int events = 0;
};

class ParticleBulletTest : public ProjectileTest {
 protected:
  // A gun firing straight along +z, many particles a step.
  BulletScript& gun(float damage) {
    GameObject& g = engine().create_object("Gun");
    auto* ps = g.add_component<engine::ParticleSystem>();
    ps->main().start_speed = 100;
    ps->main().start_lifetime = 1;
    ps->emission().rate_over_time = 1000;
    ps->shape().enabled = false;
    ps->collision().enabled = true;
    auto* script = g.add_component<BulletScript>();
    script->damage = damage;
    return *script;
  }
};

struct ParticleCase {
  const char* tag;
  bool shooter, grounded, car;
  bool damaged;  // which component is expected to take damage follows from the tag
};

void PrintTo(const ParticleCase& c, std::ostream* os) {
  *os << c.tag << (c.shooter ? " shooter" : "") << (c.grounded ? " grounded" : "")
      << (c.car ? " car" : "");
}

class ParticleDamageTest : public ParticleBulletTest,
                           public ::testing::WithParamInterface<ParticleCase> {};

TEST_P(ParticleDamageTest, OneDamagePerReportByTagAndKind) {
  const ParticleCase c = GetParam();
  BulletScript& script = gun(2);
  GameObject& t = target(c.tag, Vec3(0, 0, 10), 1.0f);
  auto* shooter = c.shooter ? t.add_component<EnemyShooting>() : nullptr;
  auto* grounded = c.grounded ? t.add_component<EnemyFireGrounded>() : nullptr;
  auto* car = c.car ? t.add_component<CarDamage>() : nullptr;
  auto* counter = t.add_component<HitCounter>();
  GameObject* effect =
      engine().instantiate(engine::load_prefab(engine(), "BulletHitEffect"), Vec3(0), {1, 0, 0, 0});
  script.hitEffect = effect;
  frames(10);

  ASSERT_GT(counter->reports, 3);
  EXPECT_GT(counter->events, counter->reports) << "several particles strike in one step";
  const float dealt = c.damaged ? 2.0f * static_cast<float>(counter->reports) : 0;
  if (shooter) {
    EXPECT_EQ(shooter->enemyHealth, 20) << "projectiles' target, not particles'";
  }
  if (grounded) {
    EXPECT_EQ(grounded->enemyHealth, 20 - (c.damaged ? dealt : 0));
  }
  if (car) {
    EXPECT_EQ(car->health, 20 - (c.damaged ? dealt : 0));
  }
  // The effect shows on every report, damage or not, at the first impact.
  EXPECT_NEAR(effect->transform().position().z, 9.5f, 0.05f);
  EXPECT_TRUE(effect->get_component<engine::ParticleSystem>()->is_playing());
}

INSTANTIATE_TEST_SUITE_P(Targets, ParticleDamageTest,
                         ::testing::Values(ParticleCase{"Enemy", true, true, false, true},
                                           ParticleCase{"car", false, false, true, true},
                                           ParticleCase{"Car", false, false, true, false},
                                           ParticleCase{"Untagged", true, true, true, false}));

TEST_F(ParticleBulletTest, AStruckGunTakesNoReportAboutOthersParticlesAsItsOwnHit) {
  // Both sides of a particle hit get a report. Our gun (on an object tagged
  // "Enemy", with a ground soldier on it) strikes an enemy gun; that gun's
  // report names our object, but its own particles hit nothing.
  BulletScript& mine = gun(5);
  mine.game_object().set_tag("Enemy");
  auto* us = mine.game_object().add_component<EnemyFireGrounded>();
  GameObject& other = target("Enemy", Vec3(0, 0, 10), 1.0f);
  auto* them = other.add_component<EnemyFireGrounded>();
  auto* their_system = other.add_component<engine::ParticleSystem>();
  their_system->main().play_on_awake = false;
  other.add_component<BulletScript>()->damage = 100;
  frames(10);
  EXPECT_LT(them->enemyHealth, 20);
  EXPECT_EQ(us->enemyHealth, 20);
}

}  // namespace
