// A hint shown over the level steps aside for a panel that comes up over it
// and comes back for the rest of its time when the panel goes.

#include "game/ui/HintPanel.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace {

class HintPanelTest : public engine::testing::EngineTest {};

TEST_F(HintPanelTest, APanelOverTheLevelHidesTheHintUntilItGoes) {
  write_scene("Hints", R"({"objects": [
    {"name": "Stick"},
    {"name": "Dialog", "active": false},
    {"name": "Hint", "components": [{"type": "HintPanel", "panel": "Hint/Panel",
      "when": ["Stick"], "heldBy": ["Dialog"], "desktopTexts": ["walk"], "showTime": 4}],
     "children": [{"name": "Panel"}]}]})");
  ASSERT_EQ(engine().load_scene_now("Hints"), "");
  engine::GameObject& panel = *engine().find_by_path("Hint/Panel");
  engine::GameObject& dialog = *engine().find_by_path("Dialog");
  frames(2);
  ASSERT_TRUE(panel.active_self());
  engine().run_seconds(1, 0.02f);
  dialog.set_active(true);
  engine().run_seconds(10, 0.02f);
  EXPECT_FALSE(panel.active_self()) << "hidden under the panel, however long it stays";
  dialog.set_active(false);
  engine().run_seconds(2, 0.02f);
  EXPECT_TRUE(panel.active_self()) << "back for the rest of its four seconds";
  engine().run_seconds(1.5, 0.02f);
  EXPECT_FALSE(panel.active_self());
}

}  // namespace
