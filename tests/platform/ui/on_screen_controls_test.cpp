// Fingers on the on-screen controls across a switch of panels, a second
// finger on a held stick, the throttle lever, and drags in reference units.

#include "platform/ui/on_screen_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/slider.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

std::vector<Vec2>& turns() {
  static std::vector<Vec2> t;
  return t;
}

class TurnProbe : public Component, public DragHandler {
 public:
  void on_drag(const PointerEvent& e) override { turns().push_back(e.delta); }
};
ENGINE_REGISTER_COMPONENT(TurnProbe);

// Two panels with a stick each at the same place (the soldier's and the
// car's), a vertical lever beside them, and an aim surface.
const char* kScene = R"({"objects": [
  {"name": "Aim", "components": [{"type": "TurnProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
    {"name": "Foot", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}],
     "children": [{"name": "Stick", "position": [-450, -150, 0], "components": [
       {"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"},
       {"type": "Joystick", "movementRange": 100, "horizontalAxisName": "Horizontal1",
        "verticalAxisName": "Vertical1"}]}]},
    {"name": "Car", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}],
     "children": [{"name": "Stick", "position": [-450, -150, 0], "components": [
       {"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"},
       {"type": "Joystick", "movementRange": 100}]}]},
    {"name": "Lever", "position": [-250, -150, 0], "components": [
      {"type": "RectTransform", "sizeDelta": [60, 200]}, {"type": "Image"},
      {"type": "Slider", "vertical": true, "lever": true, "value": 0.25}]},
    {"name": "Touch", "position": [300, 0, 0], "components": [
      {"type": "RectTransform", "sizeDelta": [600, 500]}, {"type": "Image"},
      {"type": "DragSurface", "onDrag": ["Aim"], "referenceUnits": true}]}
  ]}]})";

class OnScreenControlsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    turns().clear();
    write_scene("Ui", kScene);
    ASSERT_EQ(engine().load_scene_now("Ui"), "");
    frames(1);
  }
  GameObject& at(const char* path) { return *engine().find_by_path(path); }
  Vec2 centre(const char* path) {
    return at(path).get_component<RectTransform>()->screen_rect().center();
  }
  EventSystem& events() { return engine().service<EventSystem>(); }
  VirtualInput& input() { return engine().service<VirtualInput>(); }
};

// A thumb held on the soldier's stick drives the car after boarding, and the
// soldier again after leaving it, without being lifted: whichever panel is
// shown first.
TEST_F(OnScreenControlsTest, AHeldStickKeepsItsFingerAcrossASwitchOfPanels) {
  const Vec2 stick = centre("Canvas/Foot/Stick");
  events().pointer_down(3, stick);
  events().pointer_move(3, stick + Vec2(0, 100));
  frames(1);
  ASSERT_FLOAT_EQ(input().axis("Vertical1"), 1);

  at("Canvas/Car").set_active(true);  // the new panel first, then the old goes
  at("Canvas/Foot").set_active(false);
  frames(1);
  EXPECT_EQ(input().axis("Vertical1"), 0);
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
  events().pointer_move(3, stick + Vec2(100, 0));
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Horizontal"), 1);
  EXPECT_EQ(input().axis("Vertical"), 0);

  at("Canvas/Car").set_active(false);  // the old panel first, then the new
  at("Canvas/Foot").set_active(true);
  frames(1);
  EXPECT_EQ(input().axis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(input().axis("Horizontal1"), 1);
  events().pointer_up(3, stick + Vec2(100, 0));
  frames(1);
  EXPECT_EQ(input().axis("Horizontal1"), 0);
}

// A second finger on a held stick is ignored while the first holds it, and
// takes the stick where it is when the first lifts.
TEST_F(OnScreenControlsTest, ASecondFingerTakesTheStickWhenTheFirstLifts) {
  const Vec2 stick = centre("Canvas/Foot/Stick");
  events().pointer_down(1, stick);
  events().pointer_move(1, stick + Vec2(0, 100));
  events().pointer_down(2, stick + Vec2(-50, 0));
  events().pointer_move(2, stick + Vec2(-100, 0));
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Vertical1"), 1);
  EXPECT_EQ(input().axis("Horizontal1"), 0);
  events().pointer_up(1, stick + Vec2(0, 100));
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Horizontal1"), -1);
  EXPECT_EQ(input().axis("Vertical1"), 0);
  events().pointer_move(2, stick + Vec2(0, -50));
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Vertical1"), -0.5f);
  events().pointer_up(2, stick);
  frames(1);
  EXPECT_EQ(input().axis("Vertical1"), 0);
}

// A thumb landing a hair off the centre is no push: the stick reads 0 until
// the finger is past its dead zone, and then reads as far as it is.
TEST_F(OnScreenControlsTest, AFingerNearTheCentreIsNoPush) {
  const Vec2 stick = centre("Canvas/Foot/Stick");
  struct Case {
    Vec2 offset, reading;
  };
  for (const Case& c : {Case{{0.3f, -2e-5f}, {0, 0}}, Case{{-2, -4}, {0, 0}},
                        Case{{0, -6}, {0, -0.06f}}, Case{{30, 40}, {0.3f, 0.4f}}}) {
    events().pointer_down(4, stick + c.offset);
    frames(1);
    EXPECT_FLOAT_EQ(input().axis("Horizontal1"), c.reading.x) << c.offset.x << "," << c.offset.y;
    EXPECT_FLOAT_EQ(input().axis("Vertical1"), c.reading.y) << c.offset.x << "," << c.offset.y;
    events().pointer_up(4, stick + c.offset);
    frames(1);
  }
}

// A finger reported down again without an up (a lost event) ends its first
// press and starts anew where it is now.
TEST_F(OnScreenControlsTest, AFingerDownAgainWithoutAnUpStartsAnew) {
  const Vec2 stick = centre("Canvas/Foot/Stick");
  events().pointer_down(5, stick + Vec2(0, 50));
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Vertical1"), 0.5f);
  events().pointer_down(5, stick + Vec2(50, 0));
  frames(1);
  EXPECT_EQ(input().axis("Vertical1"), 0);
  EXPECT_FLOAT_EQ(input().axis("Horizontal1"), 0.5f);
}

// The lever stays where it is when pressed anywhere on it and moves by the
// finger's travel along it, bottom to top.
TEST_F(OnScreenControlsTest, TheLeverMovesByTheDragFromWhereItStands) {
  auto* lever = at("Canvas/Lever").get_component<Slider>();
  const Vec2 c = centre("Canvas/Lever");
  events().pointer_down(4, c + Vec2(0, 90));  // near the top
  frames(1);
  EXPECT_FLOAT_EQ(lever->value(), 0.25f);
  events().pointer_move(4, c + Vec2(20, 40));  // 50 px down of 200
  frames(1);
  EXPECT_NEAR(lever->value(), 0.0f, 1e-5f);  // stops at the bottom
  events().pointer_move(4, c + Vec2(20, 140));
  events().pointer_up(4, c + Vec2(20, 140));
  frames(1);
  EXPECT_NEAR(lever->value(), 0.5f, 1e-5f);
  // The driver pulls it from where it stands to a value, as a thumb would.
  ASSERT_EQ(WidgetDriver::move_slider(engine(), "Canvas/Lever", 0.8f), "");
  frames(1);
  EXPECT_NEAR(lever->value(), 0.8f, 1e-3f);
}

// On a screen half as large again as the reference, the same swipe across
// the glass reaches the aim as the same movement in reference pixels.
TEST_F(OnScreenControlsTest, DragsReachTheAimInReferencePixels) {
  engine().service<Screen>().set_size(1920, 1080);
  frames(1);
  ASSERT_EQ(WidgetDriver::drag(engine(), "Canvas/Touch", Vec2(150, -30), 1), "");
  frames(1);
  ASSERT_EQ(turns().size(), 1u);
  EXPECT_NEAR(turns()[0].x, 100, 1e-3f);
  EXPECT_NEAR(turns()[0].y, -20, 1e-3f);
}

}  // namespace
}  // namespace engine
