// The main menu's soldier wears the outfit last chosen: each piece shows
// exactly when its stored key is 1, whatever the scene had it as.

#include "game/menus/StoredOutfit.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "tests/support/engine_fixture.h"

namespace {

class StoredOutfitTest : public engine::testing::EngineTest {};

TEST_F(StoredOutfitTest, PiecesShowAsStored) {
  write_scene("Menu", R"({"objects": [{"name": "Soldier",
    "components": [{"type": "StoredOutfit",
                    "pieces": ["Soldier/Helmet", "Soldier/Vest", null, "Soldier/Belt"]}],
    "children": [{"name": "Helmet", "active": false}, {"name": "Vest"}, {"name": "Belt"}]}]})");
  engine::SettingsStore& store = engine().settings();
  store.set("Clothes0", 1);
  store.set("Clothes1", 0);
  store.set("Clothes3", 2);  // only exactly 1 shows a piece
  ASSERT_EQ(engine().load_scene_now("Menu"), "");
  frames(1);
  EXPECT_TRUE(engine().find_by_path("Soldier/Helmet")->active_self());
  EXPECT_FALSE(engine().find_by_path("Soldier/Vest")->active_self());
  EXPECT_FALSE(engine().find_by_path("Soldier/Belt")->active_self());
}

}  // namespace
