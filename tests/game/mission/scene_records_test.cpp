// The scene data records and the scene-switch timer.

#include <gtest/gtest.h>

#include "game/mission/ClothesStats.h"
#include "game/mission/GunAttributes.h"
#include "platform/core/engine.h"
#include "platform/data/registry.h"
#include "platform/data/settings_store.h"
#include "tests/support/engine_fixture.h"

namespace game_testing {
namespace {

// Each test writes a small JSON scene into the engine fixture, loads it and checks either the
// resulting component or the error text; the defaults test alone builds its component directly.
// load_scene_now returns an empty string on success and the reason otherwise, so loads meant to
// work are asserted equal to "" before any object is looked up. Tests that depend on component
// behaviour then advance frames or game time before reading the result.
class RecordsTest : public engine::testing::EngineTest {};

// What the mission keeps for itself can be printed but not preset by a
// scene: a scene with "callOnce": false would make a mission unable to end.
TEST_F(RecordsTest, RunTimeGuardsAreRefusedFromSceneFiles) {
  struct Case {
    // All three are text: value holds JSON source, parsed below, so false arrives as a bool and
    // "03" with its inner quotes as a string.
    const char* type;
    const char* field;
    const char* value;
  };
  for (const Case& c :
       {Case{"GameManager", "deadOnce", "false"}, Case{"GameManager", "callOnce", "false"},
        Case{"GameManager", "callHealthOnce", "false"}, Case{"Timer", "minutes", "3"},
        Case{"Timer", "seconds", "3"}, Case{"Timer", "minuteText", R"("03")"},
        Case{"Timer", "secondsText", R"("03")"}, Case{"Timer", "totalTime", "3"},
        Case{"Timer", "callOnce", "false"}, Case{"PicknDop", "gun_num", "2"},
        Case{"UIManager1", "selected_gun", "2"}, Case{"UIManager1", "myAudio", "null"}}) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field);
    // The extra brace level around the object and around the component makes each a one-element
    // list, as the square brackets do in the raw JSON scenes below.
    const engine::Json scene = {
        {"objects",
         {{{"name", "X"},
           {"components", {{{"type", c.type}, {c.field, engine::Json::parse(c.value)}}}}}}}};
    write_scene("Preset", scene.dump());
    const std::string error = engine().load_scene_now("Preset");
    EXPECT_NE(error.find("run-time state, not settable from a scene file"), std::string::npos)
        << error;
    const engine::Field* f = engine::Registry::instance().find(c.type)->find_field(c.field);
    ASSERT_NE(f, nullptr);  // still listed, so the runner can print it
    EXPECT_FALSE(f->settable);
  }
}

TEST_F(RecordsTest, GunAttributesUnlockFromStoredProgress) {
  struct Case {
    int gun;
    int stored;  // stored "Gun"+gun; -1 leaves it missing
    // The flag as the scene file gives it, and as expected one frame after loading.
    bool scene_locked, locked_after;
  };
  // Only a stored 1 unlocks: gun 3 with 2 stored stays locked, and gun 2 stays locked with 0 or
  // with no key at all.
  for (const Case& c : {Case{2, 1, true, false}, Case{2, 0, true, true}, Case{2, -1, true, true},
                        Case{3, 2, true, true}, Case{3, 1, true, false},
                        Case{1, 1, true, true},       // gun 1 never looks
                        Case{2, 0, false, false}}) {  // never locks again
    SCOPED_TRACE(std::to_string(c.gun) + " " + std::to_string(c.stored));
    make_engine();
    // Emptied for each case, so that with stored at -1 the key is really missing.
    engine().settings().clear();
    if (c.stored >= 0) engine().settings().set("Gun" + std::to_string(c.gun), c.stored);
    engine().settings().set("Gun1", 0);
    write_scene("Guns", R"({"objects": [{"name": "Gun", "components": [{"type": "GunAttributes",
      "gunNumb": )" + std::to_string(c.gun) +
                            R"(, "locked": )" + (c.scene_locked ? "true" : "false") + R"(}]}]})");
    ASSERT_EQ(engine().load_scene_now("Guns"), "");
    auto* g = engine().find("Gun")->get_component<GunAttributes>();
    frames(1);
    EXPECT_EQ(g->locked, c.locked_after);
  }
}

TEST_F(RecordsTest, GunAttributesDefaults) {
  GunAttributes g;
  EXPECT_EQ(g.gunNumb, 1);
  EXPECT_TRUE(g.locked);
  EXPECT_FLOAT_EQ(g.price, 2);
}

TEST_F(RecordsTest, OutfitFlagsAreReadAsAListOfBools) {
  write_scene("Outfit", R"({"objects": [{"name": "Model", "components": [{"type": "ClothesStats",
    "clothes": [true, false, true, false, false, true, true]}]}]})");
  ASSERT_EQ(engine().load_scene_now("Outfit"), "");
  auto* c = engine().find("Model")->get_component<ClothesStats>();
  EXPECT_EQ(c->clothes, (std::vector<bool>{true, false, true, false, false, true, true}));

  // A number does not pass for a bool, not even 1. The error gives the position counted from 0, so
  // "element 1" is the second entry.
  write_scene("BadOutfit", R"({"objects": [{"name": "Model", "components": [{"type": "ClothesStats",
    "clothes": [true, 1]}]}]})");
  const std::string error = engine().load_scene_now("BadOutfit");
  EXPECT_NE(error.find("element 1"), std::string::npos) << error;
}

TEST_F(RecordsTest, StartNextSceneGoesToTheMainMenuAfterItsGameTime) {
  write_scene("MainMenu", R"({"objects": [{"name": "Menu"}]})");
  write_scene("Splash", R"({"objects": [{"name": "Splash", "components": [
    {"type": "StartNextScene"}]}]})");
  make_engine();
  ASSERT_EQ(engine().load_scene_now("Splash"), "");
  // One step at normal speed before time is stopped. The pause then lasts 10 s, longer than the
  // whole wait, so a timer running on real time would already have left Splash.
  engine().step(0.25f);
  engine().clock().set_time_scale(0);
  engine().run_seconds(10, 0.25f);  // paused: the wait stands still
  EXPECT_EQ(engine().active_scene_name(), "Splash");
  engine().clock().set_time_scale(1);
  // With the first step this makes at most 5.75 s of game time, still short of 6; the next 0.5 s
  // crosses it.
  engine().run_seconds(5.5, 0.25f);
  EXPECT_EQ(engine().active_scene_name(), "Splash");
  engine().run_seconds(0.5, 0.25f);  // 6 s: the load is asked for
  engine().step(0.25f);              // and replaces the scene at the end of the next frame
  EXPECT_EQ(engine().active_scene_name(), "MainMenu");
}

}  // namespace
}  // namespace game_testing
