// The mission's contact components over the test level, case by case: what
// each tag and name does to the objective chain, stored progress and the
// purchase dialog, and what the vehicle contacts move and advance.

#include <gtest/gtest.h>

#include "game/mission/PicknDop.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "tests/game/support/level_fixture.h"

namespace game_testing {
namespace {

class TriggerContactsTest : public LevelTest {
 protected:
  // A loose trigger away from everything in the level, for the soldier to walk into.
  GameObject& loose_trigger(const std::string& name, const std::string& tag) {
    GameObject& o = engine().create_object(name);
    o.set_tag(tag);
    o.transform().set_position({-200, 0, -200});
    auto* box = o.add_component<engine::BoxCollider>();
    box->set_size({2, 2, 2});
    box->set_trigger(true);
    frame();
    return o;
  }
};

TEST_F(TriggerContactsTest, PickUpsAdvanceWhateverTheObjectiveIs) {
  struct Case {
    const char* tag;
    const char* name;
    bool advances;
    int weapon0;  // stored "Weapon0" afterwards (cleared before the touch)
    bool dialog;  // the purchase dialog opens
    int gun_num;  // PicknDop's last weapon slot (0 when untouched)
  };
  for (const Case& c :
       {Case{"Key", "Key", true, 0, false, 0}, Case{"ParkingSpot", "Parking", true, 0, false, 0},
        Case{"Weapon", "uzi", true, 1, false, 0}, Case{"Weapon", "baz", true, 0, true, 1},
        Case{"Weapon", "machine", true, 0, true, 2}, Case{"Weapon", "rifle", true, 0, false, 0},
        Case{"Weapon", "Uzi", true, 0, false, 0},  // names are exact
        Case{"key", "Key", false, 0, false, 0},    // so are tags
        Case{"Boxes", "Crate", false, 0, false, 0}, Case{"Untagged", "baz", false, 0, false, 0}}) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.name);
    start();  // level 0: its first objective is the start zone, not a pick-up
    loose_trigger(c.name, c.tag);
    engine().settings().set("Weapon0", 0);
    touch(c.name);
    EXPECT_EQ(gm().current_Objective, c.advances ? 1 : 0);
    EXPECT_EQ(active("Levels/Level0/MissionStart"), !c.advances);
    EXPECT_EQ(active("Levels/Level0/uzi"), c.advances);
    EXPECT_EQ(key("Weapon0"), c.weapon0);
    EXPECT_EQ(saved("Weapon0"), 0);  // the pick-up does not save
    EXPECT_EQ(active("Canvas/BuyGunDialog"), c.dialog);
    EXPECT_EQ(field(*at("Player").get_component<PicknDop>(), "gun_num"), c.gun_num);
    EXPECT_FALSE(gm().gameOver);
  }
}

TEST_F(TriggerContactsTest, VehiclesSwitchAlwaysAndAdvanceOnlyTheirOwnObjective) {
  struct Case {
    const char* vehicle;    // the body walked into
    const char* objective;  // the name the current objective's object is given
    const char* moved;      // the body moved onto the objective, or null
  };
  for (const Case& c :
       {Case{"PlayerCar", "EnterCar", "PlayerCar"}, Case{"PlayerCar", "Fly", nullptr},
        Case{"PlayerCar", "EnterCars", nullptr}, Case{"PlayerPlane", "Fly", "PlayerPlane"},
        Case{"PlayerPlane", "EnterCar", nullptr}, Case{"PlayerPlane", "fly", nullptr}}) {
    SCOPED_TRACE(std::string(c.vehicle) + " " + c.objective);
    start({{"CurrentLevel", 3}});  // one objective, at (10, 0, 300)
    gm().activeObjective->set_name(c.objective);
    frames(100);  // the car settles on its wheels
    const engine::Vec3 car = at("PlayerCar").transform().position();
    const engine::Vec3 plane = at("PlayerPlane").transform().position();
    touch(c.vehicle);
    // The switch into the vehicle happens on every contact.
    EXPECT_EQ(gm().active_Player.get(), &at(c.vehicle));
    const engine::Vec3 goal(10, 0, 300);
    const bool car_moved = c.moved && std::string(c.moved) == "PlayerCar";
    const bool plane_moved = c.moved && std::string(c.moved) == "PlayerPlane";
    // A moved car has fallen a step's worth since (no ground there).
    EXPECT_LT(glm::distance(at("PlayerCar").transform().position(), car_moved ? goal : car), 0.05f);
    EXPECT_EQ(at("PlayerPlane").transform().position(), plane_moved ? goal : plane);
    EXPECT_EQ(gm().current_Objective, c.moved ? 1 : 0);
    EXPECT_EQ(gm().gameOver, c.moved != nullptr);  // the level's only objective
  }
}

TEST_F(TriggerContactsTest, OtherTagsAreNoVehicle) {
  start({{"CurrentLevel", 3}});
  gm().activeObjective->set_name("EnterCar");
  loose_trigger("TargetCar", "car");  // a target car, not the drivable one
  touch("TargetCar");
  EXPECT_EQ(gm().active_Player.get(), &at("Player"));
  EXPECT_EQ(gm().current_Objective, 0);
}

TEST_F(TriggerContactsTest, TheStartZoneStaysArmed) {
  start();
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    touch("Levels/Level0/MissionStart/Zone");
    EXPECT_TRUE(active("Canvas/ZoneDialog"));
    EXPECT_EQ(gm().currentMissionNumb, 1);
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0.01f);
    click("Canvas/ZoneDialog/Close");
    EXPECT_FALSE(active("Canvas/ZoneDialog"));
    at("Player").transform().set_position({0, 0, 0});  // step out again
    frames(2);
  }
  // Something else than the soldier entering the zone opens nothing.
  GameObject& crate = engine().create_object("Crate");
  crate.set_tag("Boxes");
  crate.transform().set_position({0, 60, 0});
  crate.add_component<engine::BoxCollider>();
  crate.add_component<engine::RigidBody>();
  frames(2);
  crate.transform().set_position(at("Levels/Level0/MissionStart/Zone").transform().position());
  frames(2);
  EXPECT_FALSE(active("Canvas/ZoneDialog"));
}

}  // namespace
}  // namespace game_testing
