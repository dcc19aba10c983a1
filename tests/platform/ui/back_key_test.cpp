// The back key presses the back button of the screen on top: a dialog over
// the HUD answers first, a dialog that must be answered swallows the key,
// and with nothing open the HUD's pause answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input_event.h"
#include "platform/input/input_mapping.h"
#include "platform/ui/back_key.h"
#include "platform/ui/button.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

std::vector<std::string>& pressed() {
  static std::vector<std::string> p;
  return p;
}

class BackProbe : public Component {
 public:
  void Pause() { pressed().push_back("Pause"); }
  void Resume() { pressed().push_back("Resume"); }
  void Cancel() { pressed().push_back("Cancel"); }
  static void describe(ClassBuilder<BackProbe>& c) {
    c.op("Pause", &BackProbe::Pause);
    c.op("Resume", &BackProbe::Resume);
    c.op("Cancel", &BackProbe::Cancel);
  }
};
ENGINE_REGISTER_COMPONENT(BackProbe);

class BackKeyTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    pressed().clear();
    auto button = [](const char* name, const char* op) {
      return std::string(R"({"name": ")") + name +
             R"(", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
               {"target": "Probe", "operation": ")" +
             op + R"("}]}]})";
    };
    write_scene("Level", std::string(R"({"objects": [
      {"name": "Probe", "components": [{"type": "BackProbe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "HUD", "components": [{"type": "BackKey", "button": "Canvas/HUD/Pause"}],
         "children": [)") + button("Pause", "Pause") +
                             R"(]},
        {"name": "PauseDialog", "active": false,
         "components": [{"type": "BackKey", "button": "Canvas/PauseDialog/Resume"}],
         "children": [)" + button("Resume", "Resume") +
                             R"(]},
        {"name": "WinDialog", "active": false, "components": [{"type": "BackKey"}]}]},
      {"name": "Offers", "components": [{"type": "Canvas", "sortingOrder": 10},
        {"type": "RectTransform"}], "children": [
        {"name": "Offer", "active": false,
         "components": [{"type": "BackKey", "button": "Offers/Offer/No"}],
         "children": [)" + button("No", "Cancel") +
                             R"(]}]}]})");
    make_engine();
    ASSERT_EQ(engine().load_scene_now("Level"), "");
  }
  void show(const char* path, bool on) { engine().find_by_path(path)->set_active(on); }
};

TEST_F(BackKeyTest, TheScreenOnTopAnswers) {
  press_back(engine());
  show("Canvas/PauseDialog", true);
  press_back(engine());
  // An offer on a higher canvas answers before the later pause dialog.
  show("Offers/Offer", true);
  press_back(engine());
  EXPECT_EQ(pressed(), (std::vector<std::string>{"Pause", "Resume", "Cancel"}));
}

// The back key comes in as a key event (so a recorded session keeps it) and
// takes effect in the next frame's input phase; its release does nothing.
TEST_F(BackKeyTest, TheBackKeyEventPressesInTheNextFrame) {
  for (const char* name : {"Escape", "AC Back"}) {
    pressed().clear();
    InputMapping mapping;
    for (const bool down : {true, false}) {
      InputEvent key;
      key.kind = InputEvent::Kind::Key;
      key.name = name;
      key.down = down;
      apply_input_event(engine(), mapping, input_event_from_json(input_event_json(key)));
    }
    EXPECT_TRUE(pressed().empty());
    frames(1);
    EXPECT_EQ(pressed(), (std::vector<std::string>{"Pause"})) << name;
  }
}

TEST_F(BackKeyTest, APanelThatMustBeAnsweredSwallowsTheKey) {
  show("Canvas/WinDialog", true);
  EXPECT_EQ(press_back(engine()), engine().find_by_path("Canvas/WinDialog"));
  EXPECT_TRUE(pressed().empty());
  // A button that cannot be used now is not pressed either.
  show("Canvas/WinDialog", false);
  engine().find_by_path("Canvas/HUD/Pause")->get_component<Button>()->interactable = false;
  press_back(engine());
  EXPECT_TRUE(pressed().empty());
  // No screen with a back button: nothing happens.
  show("Canvas", false);
  EXPECT_EQ(press_back(engine()), nullptr);
}

}  // namespace
}  // namespace engine
