// The player's settings: kept under their own keys, brought into range,
// shown on the panel's sliders, and the on-screen controls resized.

#include "platform/ui/settings_panel.h"

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/data/registry.h"
#include "platform/data/settings_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Settings are fed to the panel as registry operations, direct calls and a driven slider, and the
// effects are read back from the settings store, the audio master gain and the sizes of the
// controls. The store belongs to the engine and not to the scene, so values can be put there
// before the panel exists. Each test calls load() itself and may use the panel pointer only after
// that.
class SettingsPanelTest : public testing::EngineTest {
 protected:
  // Not in SetUp, because one test has to seed the store first and see the scene pick the values
  // up.
  void load() {
    write_scene("Menu", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "ControlSize", "controls": ["Canvas/Stick"]}],
      "children": [
        {"name": "Stick", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}],
         "children": [{"name": "Knob", "components": [{"type": "RectTransform", "sizeDelta": [80, 80]}]}]},
        {"name": "Settings", "components": [{"type": "RectTransform", "sizeDelta": [600, 400]},
          {"type": "SettingsPanel", "aimSensitivitySlider": "Canvas/Settings/Aim"}],
         "children": [{"name": "Aim", "components": [{"type": "RectTransform", "sizeDelta": [300, 30]},
           {"type": "Slider", "minValue": 10, "maxValue": 300, "wholeNumbers": true,
            "onValueChanged": [{"target": "Canvas/Settings", "operation": "SetAimSensitivity"}]}]}]}]}]})");
    ASSERT_EQ(engine().load_scene_now("Menu"), "");
    frames(1);
    panel = engine().find_by_path("Canvas/Settings")->get_component<SettingsPanel>();
  }
  // Null until load() has run; it points into the loaded scene.
  SettingsPanel* panel = nullptr;
};

TEST_F(SettingsPanelTest, ValuesAreKeptUnderTheirOwnKeysAndBroughtIntoRange) {
  load();
  struct Case {
    const char* op;
    float value;
    const char* key;
    int stored;
  } cases[] = {
      {"SetMasterVolume", 40.4f, SettingsPanel::kMasterVolume, 40},
      {"SetMasterVolume", 250, SettingsPanel::kMasterVolume, 100},
      {"SetEffectsVolume", -5, SettingsPanel::kEffectsVolume, 0},
      {"SetAimSensitivity", 1, SettingsPanel::kAimSensitivity, 10},
      {"SetControlSize", 120, SettingsPanel::kControlSize, 120},
      {"SetControlSize", 150, SettingsPanel::kControlSize, 130},
  };
  // The rows share one store and some share a key, so each result is read before the next row
  // overwrites it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.value));
    // An out-of-range value is still an accepted call: 250 returns true and is stored as 100.
    ASSERT_TRUE(Registry::call(*panel, c.op, Arg(c.value)));
    EXPECT_EQ(engine().settings().get(c.key), c.stored);
  }
  // The last master volume stored was 100, and 100 percent is a gain of 1.
  EXPECT_FLOAT_EQ(engine().service<Audio>().voices().master_gain(), 1.0f);
  ASSERT_TRUE(Registry::call(*panel, "SetMasterVolume", Arg(25.0f)));
  EXPECT_FLOAT_EQ(engine().service<Audio>().voices().master_gain(), 0.25f);
  // Only our own keys: nothing of the game's progress is touched.
  EXPECT_EQ(engine().settings().size(), 4u);
}

TEST_F(SettingsPanelTest, StoredValuesShowOnTheSlidersAndResizeTheControls) {
  // Both values must be in the store before load().
  engine().settings().set(SettingsPanel::kAimSensitivity, 9999);  // an edited file
  engine().settings().set(SettingsPanel::kControlSize, 50);
  load();
  // Reading limits the value too: 9999 comes back as 300.
  EXPECT_EQ(GameSettings::read(engine().settings()).aim_sensitivity, 300);
  EXPECT_FLOAT_EQ(engine().find_by_path("Canvas/Settings/Aim")->get_component<Slider>()->value(),
                  300);
  // 50 percent of the scene's 200 is 100.
  EXPECT_EQ(engine().find_by_path("Canvas/Stick")->get_component<RectTransform>()->size_delta,
            Vec2(100, 100));
  // The scene lists only the stick as a control, but its child shrinks with it: 80 becomes 40.
  EXPECT_EQ(engine().find_by_path("Canvas/Stick/Knob")->get_component<RectTransform>()->size_delta,
            Vec2(40, 40));
  // From the slider as a player moves it; then larger controls again.
  ASSERT_EQ(WidgetDriver::move_slider(engine(), "Canvas/Settings/Aim", 155), "");
  frames(1);
  // The slider is set by a pointer position, so the result may be off by a step or two.
  EXPECT_NEAR(engine().settings().get(SettingsPanel::kAimSensitivity), 155, 2);
  // Percentages apply to the size in the scene, not the current one: 200 * 1.3 = 260, where 100 *
  // 1.3 would give 130.
  panel->SetControlSize(130);
  EXPECT_EQ(engine().find_by_path("Canvas/Stick")->get_component<RectTransform>()->size_delta,
            Vec2(260, 260));
  panel->Close();
  // The closed panel is still found by its path, and the pointer stays usable for Open().
  EXPECT_FALSE(engine().find_by_path("Canvas/Settings")->active_self());
  panel->Open();
  EXPECT_TRUE(engine().find_by_path("Canvas/Settings")->active_self());
}

}  // namespace
}  // namespace engine
