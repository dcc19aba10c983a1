// Widgets driven as a player would: buttons, sliders, drag surfaces, on-screen
// sticks and buttons, hit testing and layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/utf8.h"
#include "platform/data/registry.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/slider.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Real widgets in a small scene are worked by pointer events, sent either straight to the
// EventSystem or through the WidgetDriver, which returns an empty string or the reason it could
// not act. Events wait until frames(1) runs, so tests act, run a frame and then look. Probe
// components write what reached them into two lists, journal() and drags(), while sticks and
// on-screen buttons are read from VirtualInput. The lists are static and outlive a test, so the
// fixture empties them. The layout and text tests at the end build their own engine and use
// neither list.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// The receiver of bound operations; notes its first frame update so tests
// can see that clicks run before the per-frame callbacks.
class UiProbe : public Component {
 public:
  // One shot: on_update clears it, so a test that sets it gets a single "update" entry however
  // many frames follow.
  bool note_update = false;
  void Hit() { journal().push_back("Hit"); }
  // The int parameter matters: a binding with a string argument for it must be refused at load.
  void Level(int n) { journal().push_back("Level:" + std::to_string(n)); }
  // std::to_string prints six decimals, so 2 is logged as "Take:2.000000".
  void Take(float v) { journal().push_back("Take:" + std::to_string(v)); }
  void on_update() override {
    if (note_update) journal().push_back("update");
    note_update = false;
  }
  // These names are what the "operation" fields in the scene refer to.
  static void describe(ClassBuilder<UiProbe>& c) {
    c.op("Hit", &UiProbe::Hit);
    c.op("Level", &UiProbe::Level);
    c.op("Take", &UiProbe::Take);
  }
};
ENGINE_REGISTER_COMPONENT(UiProbe);

// One drag as a handler saw it. The receiver's name is kept because the same probe sits on two
// objects, Aim and Touch.
struct DragNote {
  std::string who;
  int pointer;
  Vec2 delta;
};
std::vector<DragNote>& drags() {
  static std::vector<DragNote> d;
  return d;
}

class DragProbe : public Component, public DragHandler {
 public:
  void on_drag(const PointerEvent& e) override {
    drags().push_back({game_object().name(), e.pointer_id, e.delta});
  }
};
ENGINE_REGISTER_COMPONENT(DragProbe);

// 1280x720 reference. Widgets are 200x80 unless said otherwise; "position"
// is the offset of their centre from the screen's centre.
const char* kScene = R"({"objects": [
  {"name": "Manager", "components": [{"type": "UiProbe"}]},
  {"name": "Aim", "components": [{"type": "DragProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
    {"name": "Play", "position": [-400, 200, 0],
     "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
       {"type": "Button", "onClick": [
         {"target": "Manager", "operation": "Hit"},
         {"target": "Manager", "component": "UiProbe", "operation": "Level", "argument": 3}]}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Text", "text": "开始游戏"}]}]},
    {"name": "Locked", "position": [-100, 200, 0],
     "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
       {"type": "Button", "interactable": false,
        "onClick": [{"target": "Manager", "operation": "Hit"}]}]},
    {"name": "Throttle", "position": [0, -300, 0],
     "components": [{"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Image"},
       {"type": "Slider", "minValue": 0, "maxValue": 2,
        "onValueChanged": [{"target": "Manager", "operation": "Take"}]}]},
    {"name": "Stick", "position": [-450, -150, 0],
     "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"},
       {"type": "Joystick", "movementRange": 100, "horizontalAxisName": "Horizontal1",
        "verticalAxisName": "Vertical1"}],
     "children": [{"name": "Knob", "components": [{"type": "RectTransform", "sizeDelta": [60, 60]},
                                                 {"type": "Image"}]}]},
    {"name": "Touch", "position": [300, 0, 0],
     "components": [{"type": "RectTransform", "sizeDelta": [600, 500]},
       {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "DragSurface", "onDrag": ["Aim"]},
       {"type": "DragProbe"}]},
    {"name": "Fire", "position": [500, -250, 0],
     "components": [{"type": "RectTransform", "sizeDelta": [120, 120]}, {"type": "Image"},
       {"type": "VirtualButton", "buttonName": "FireBullets"}]}
  ]}]})";

class WidgetsTest : public testing::EngineTest {
 protected:
  // Set up in the constructor, where gtest's ASSERT macros cannot be used, so a failed load is
  // reported with EXPECT.
  WidgetsTest() {
    journal().clear();
    drags().clear();
    write_scene("Ui", kScene);
    const std::string error = engine().load_scene_now("Ui");
    EXPECT_EQ(error, "");
    frames(1);
    // Drops whatever the first frame logged, so a test's journal holds only its own entries.
    journal().clear();
  }
  GameObject& at(const char* path) {
    GameObject* o = engine().find_by_path(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // In screen pixels, as pointer events need, and worked out at the time of the call.
  Vec2 centre(const char* path) {
    return at(path).get_component<RectTransform>()->screen_rect().center();
  }
  void note_next_update() { at("Manager").get_component<UiProbe>()->note_update = true; }
  EventSystem& events() { return engine().service<EventSystem>(); }
  VirtualInput& input() { return engine().service<VirtualInput>(); }
};

TEST_F(WidgetsTest, ClickRunsBoundOperationsInOrderBeforeTheFramesUpdates) {
  // Armed before the click so that both land in the same frame and their order shows.
  note_next_update();
  ASSERT_EQ(WidgetDriver::click(engine(), "Canvas/Play"), "");
  EXPECT_TRUE(journal().empty());  // nothing happens until the next frame
  frames(1);
  // The bindings run in the order they are listed, and the 3 comes from the binding's own
  // "argument".
  EXPECT_EQ(journal(), (std::vector<std::string>{"Hit", "Level:3", "update"}));
}

TEST_F(WidgetsTest, ClickOnTheLabelReachesItsButtonAndCodeListenersRunAfterBindings) {
  auto* button = at("Canvas/Play").get_component<Button>();
  // Added after the scene's bindings were loaded, and expected after both of them.
  button->add_listener([] { journal().push_back("listener"); });
  // The label's text lies over the whole button and takes the hit.
  EXPECT_EQ(events().hit_test(centre("Canvas/Play")), &at("Canvas/Play/Label"));
  // The driver accepts the label as a hit on Play because it is a child of the button.
  ASSERT_EQ(WidgetDriver::click(engine(), "Canvas/Play"), "");
  frames(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Hit", "Level:3", "listener"}));
  EXPECT_EQ(at("Canvas/Play/Label").get_component<Text>()->text, "开始游戏");
}

TEST_F(WidgetsTest, NonInteractableButtonIgnoresClicksUntilMadeInteractable) {
  // The driver reports success, since the button is visible and uncovered; it is the button that
  // ignores the click.
  ASSERT_EQ(WidgetDriver::click(engine(), "Canvas/Locked"), "");
  frames(1);
  EXPECT_TRUE(journal().empty());
  // Read at the time of the click, so no reload or rebinding is needed.
  at("Canvas/Locked").get_component<Button>()->interactable = true;
  ASSERT_EQ(WidgetDriver::click(engine(), "Canvas/Locked"), "");
  frames(1);
  EXPECT_EQ(journal(), std::vector<std::string>{"Hit"});
}

// A click needs press and release on the same button. Had Play counted the press alone, the
// journal would hold "Hit" and "Level:3".
TEST_F(WidgetsTest, DownOnOneButtonAndUpOnAnotherClicksNeither) {
  events().pointer_down(0, centre("Canvas/Play"));
  events().pointer_move(0, centre("Canvas/Locked"));
  events().pointer_up(0, centre("Canvas/Locked"));
  frames(1);
  EXPECT_TRUE(journal().empty());
}

TEST_F(WidgetsTest, TheLastPressSaysWhetherAFingerOrTheMouseIsInUse) {
  // No widget lies in this corner: a press that hits nothing still counts.
  const Vec2 blank(1, 1);
  const struct {
    int pointer;
    bool finger_after;
  } presses[] = {{PointerEvent::kMousePointer, false},
                 {0, true},
                 {WidgetDriver::kDriverPointer, true},  // the driver's presses say nothing
                 {PointerEvent::kMousePointer, false},
                 {WidgetDriver::kDriverPointer, false},
                 {7, true}};
  EXPECT_FALSE(events().last_press_was_finger());
  // The answer carries over from row to row. The driver's first press comes after a finger and
  // leaves true, its second comes after the mouse and leaves false.
  for (const auto& p : presses) {
    events().pointer_down(p.pointer, blank);
    events().pointer_up(p.pointer, blank);
    frames(1);
    EXPECT_EQ(events().last_press_was_finger(), p.finger_after) << "pointer " << p.pointer;
  }
}

TEST_F(WidgetsTest, HiddenOrDisabledWidgetsAreNotHitAndTheDriverSaysSo) {
  at("Canvas/Play").set_active(false);
  EXPECT_EQ(events().hit_test(centre("Canvas/Play")), nullptr);
  // The driver refuses a hidden widget, and below a path that does not exist, with a message
  // instead of pressing empty space.
  EXPECT_NE(WidgetDriver::click(engine(), "Canvas/Play"), "");
  EXPECT_NE(WidgetDriver::click(engine(), "Canvas/Nothing"), "");
  at("Canvas/Play").set_active(true);
  // A disabled component neither catches the pointer nor handles it.
  at("Canvas/Play/Label").get_component<Text>()->set_enabled(false);
  // With the label's text off, the same point falls through to the button beneath.
  EXPECT_EQ(events().hit_test(centre("Canvas/Play")), &at("Canvas/Play"));
  // Being a raycast target does not help while the component is disabled.
  at("Canvas/Play/Label").get_component<Text>()->raycast_target = true;
  at("Canvas/Play").get_component<Image>()->set_enabled(false);
  at("Canvas/Play").get_component<Button>()->set_enabled(false);
  // Text, Image and Button are now all disabled, so nothing at this point can take the hit, though
  // the objects are still active.
  EXPECT_EQ(events().hit_test(centre("Canvas/Play")), nullptr);
}

TEST_F(WidgetsTest, TopmostWidgetTakesThePointer) {
  // A panel added last over the play button covers it: later siblings lie on top.
  GameObject& cover = engine().create_object("Cover", &at("Canvas"));
  auto* rt = cover.add_component<RectTransform>();
  // Anchors from 0 to 1 with no size delta stretch the cover over the whole canvas.
  rt->anchor_min = Vec2(0);
  rt->anchor_max = Vec2(1);
  rt->size_delta = Vec2(0);
  auto* image = cover.add_component<Panel>();
  EXPECT_EQ(events().hit_test(centre("Canvas/Play")), &cover);
  const std::string error = WidgetDriver::click(engine(), "Canvas/Play");
  // The message names the covering object by its full path. No frame runs in this test; it is the
  // driver's answers that are checked.
  EXPECT_NE(error.find("covered by \"Canvas/Cover\""), std::string::npos) << error;
  // A graphic that is not a raycast target lets the pointer through.
  image->raycast_target = false;
  EXPECT_EQ(WidgetDriver::click(engine(), "Canvas/Play"), "");
  // A canvas with a higher sorting order lies over the first one.
  image->raycast_target = true;
  GameObject& top = engine().create_object("Top");
  top.add_component<Canvas>()->sorting_order = 5;
  GameObject& cover2 = engine().create_object("Cover2", &top);
  // Larger than the 1280x720 reference area, so it covers the play button wherever that lies.
  cover2.add_component<RectTransform>()->size_delta = Vec2(2000, 2000);
  cover2.add_component<Image>();
  EXPECT_EQ(events().hit_test(centre("Canvas/Play")), &cover2);
  // Now below the first canvas, so the cover there is on top again.
  top.get_component<Canvas>()->sorting_order = -5;
  EXPECT_EQ(events().hit_test(centre("Canvas/Play")), &cover);
}

TEST_F(WidgetsTest, SliderFeedsItsNewValueToTheBoundOperation) {
  auto* slider = at("Canvas/Throttle").get_component<Slider>();
  // 1.5 on a range of 0 to 2 puts the pointer three quarters of the way along.
  ASSERT_EQ(WidgetDriver::move_slider(engine(), "Canvas/Throttle", 1.5f), "");
  frames(1);
  EXPECT_NEAR(slider->value(), 1.5f, 1e-3f);
  ASSERT_EQ(journal().size(), 1u);
  // Only the start is compared, because the value comes from a pixel position and its last
  // decimals may differ.
  EXPECT_EQ(journal()[0].substr(0, 8), "Take:1.5");
  // From code too (the plane's controls set the throttle to 0), clamped, and
  // only on a change.
  journal().clear();
  // set_value runs the binding at once, without a frame. 5 is limited to 2 and logged, 7 is
  // limited to 2 as well and so is no change, and 0 is logged.
  slider->set_value(5);
  slider->set_value(7);
  slider->set_value(0);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Take:2.000000", "Take:0.000000"}));
  slider->whole_numbers = true;
  // Rounded to the nearest whole number: 1.4 becomes 1.
  slider->set_value(1.4f);
  EXPECT_EQ(slider->value(), 1.0f);
}

TEST_F(WidgetsTest, TwoFingersEachKeepTheirWidgetWhileDragging) {
  const Vec2 stick = centre("Canvas/Stick");
  const Vec2 touch = centre("Canvas/Touch");
  events().pointer_down(0, stick);
  events().pointer_down(1, touch);
  // This and the later move arrive in the same frame; the axis is read after both.
  events().pointer_move(0, stick + Vec2(50, 0));  // half way right
  events().pointer_move(1, touch + Vec2(-30, 12));
  // The stick's finger strays over the aim surface: it still steers the stick.
  events().pointer_move(0, touch + Vec2(0, 0));
  // Deltas count from the pointer's last position, not from the press: (-25, 20) minus (-30, 12)
  // is (5, 8).
  events().pointer_move(1, touch + Vec2(-25, 20));
  frames(1);
  // The finger is 750 px right and 150 px up of the stick's centre with a range of 100. Each axis
  // is limited by itself; limiting the length instead would give about 0.98 here.
  EXPECT_FLOAT_EQ(input().axis("Horizontal1"), 1.0f);  // clamped at the range
  EXPECT_GT(input().axis("Vertical1"), 0.0f);
  // The surface's own handler and the forwarded one get the same deltas.
  std::vector<std::string> who;
  // Pointer 0 moved over the surface too, but no note may carry its number: a pointer stays with
  // the widget it pressed.
  for (const DragNote& d : drags()) {
    EXPECT_EQ(d.pointer, 1) << d.who;
    who.push_back(d.who);
  }
  // Two moves give four notes, so moves within a frame are not merged, and the forwarded handler
  // comes first each time.
  EXPECT_EQ(who, (std::vector<std::string>{"Aim", "Touch", "Aim", "Touch"}));
  ASSERT_EQ(drags().size(), 4u);
  EXPECT_EQ(drags()[0].delta, Vec2(-30, 12));
  EXPECT_EQ(drags()[2].delta, Vec2(5, 8));
  // Lifting the stick's finger centres the stick; the other keeps dragging.
  events().pointer_up(0, touch);
  // Back from (-25, 20) to the centre, which is a delta of (25, -20).
  events().pointer_move(1, touch);
  frames(1);
  EXPECT_EQ(input().axis("Horizontal1"), 0.0f);
  EXPECT_EQ(input().axis("Vertical1"), 0.0f);
  EXPECT_EQ(drags().back().delta, Vec2(25, -20));
  // Pointer 1 was never lifted, so it still holds the surface.
  EXPECT_EQ(events().pressed_object(1), &at("Canvas/Touch"));
}

TEST_F(WidgetsTest, DragHelperSendsTheMovementInSteps) {
  ASSERT_EQ(WidgetDriver::drag(engine(), "Canvas/Touch", Vec2(40, -20), 4), "");
  frames(1);
  // Four steps, each noted by Aim and by Touch. A step is (40, -20) / 4 = (10, -5).
  ASSERT_EQ(drags().size(), 8u);
  for (const DragNote& d : drags()) EXPECT_EQ(d.delta, Vec2(10, -5));
  // The helper also lifts its pointer at the end.
  EXPECT_FALSE(events().is_down(WidgetDriver::kDriverPointer));
}

TEST_F(WidgetsTest, OnScreenButtonHoldsItsVirtualButtonAndCanBePutBackReleased) {
  ASSERT_EQ(WidgetDriver::press(engine(), "Canvas/Fire"), "");
  frames(1);
  EXPECT_TRUE(input().button("FireBullets"));
  // button_down is true only in the frame of the press; button stays true while held.
  EXPECT_TRUE(input().button_down("FireBullets"));
  frames(1);
  EXPECT_TRUE(input().button("FireBullets"));
  EXPECT_FALSE(input().button_down("FireBullets"));
  // Leaving shooting mode: the finger is still on the button, but it no
  // longer fires, and lifting it later changes nothing.
  input().set_button_released("FireBullets");
  // Takes effect at once, without a frame.
  EXPECT_FALSE(input().button("FireBullets"));
  WidgetDriver::release(engine());
  frames(1);
  EXPECT_FALSE(input().button("FireBullets"));
  // The button already counted as released, so lifting the finger must not report a second
  // release.
  EXPECT_FALSE(input().button_up("FireBullets"));
  // Hiding a held button lets go of it.
  ASSERT_EQ(WidgetDriver::press(engine(), "Canvas/Fire"), "");
  frames(1);
  EXPECT_TRUE(input().button("FireBullets"));
  at("Canvas/Fire").set_active(false);
  frames(1);
  EXPECT_FALSE(input().button("FireBullets"));
  // Unlike the forced release above, hiding the widget does report button_up, so code waiting for
  // the release sees it.
  EXPECT_TRUE(input().button_up("FireBullets"));
}

// Each row has one mistake in an otherwise valid binding, and the load error must name it.
TEST_F(WidgetsTest, MisspeltBindingFailsTheSceneLoad) {
  struct Case {
    const char* binding;
    const char* expected;
  } cases[] = {
      {R"({"target": "Manager", "operation": "Hti"})", "no operation \"Hti\""},
      {R"({"target": "Manager", "component": "UiProb", "operation": "Hit"})",
       "no component UiProb"},
      {R"({"target": "Manger", "operation": "Hit"})", "no object at path \"Manger\""},
      {R"({"target": "Manager", "operation": "Level", "argument": "x"})",
       "takes an int, not a string"},
      {R"({"target": "Manager"})", "needs \"operation\""},
  };
  for (const Case& c : cases) {
    // The scene has a proper Manager with a UiProbe, so the binding is the only thing that can
    // fail.
    write_scene(
        "Bad", std::string(R"({"objects": [{"name": "Manager", "components": [{"type": "UiProbe"}]},
      {"name": "B", "components": [{"type": "Button", "onClick": [)") +
                   c.binding + "]}]}]}");
    const std::string error = engine().load_scene_now("Bad");
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // The message also has to name the field the bad binding is in.
    EXPECT_NE(error.find("onClick"), std::string::npos) << error;
  }
  EXPECT_NE(engine().find_by_path("Canvas/Play"), nullptr);  // the running scene stays
}

// ---------------------------------------------------------------- layout

TEST(RectLayoutTest, LayoutScalesFromTheReferenceResolutionAtTwoScreenSizes) {
  // Declared before the engine so that it is destroyed after it: the directory outlives its user.
  testing::TempDir dir;
  Engine e(Engine::Options{dir.path(), {}});
  GameObject& canvas = e.create_object("Canvas");
  canvas.add_component<Canvas>();  // 1280x720, blend 0.5
  GameObject& button = e.create_object("Button", &canvas);
  auto* b = button.add_component<RectTransform>();
  b->size_delta = Vec2(200, 80);
  b->set_anchored_position(Vec2(-200, 0));
  GameObject& corner = e.create_object("Corner", &canvas);
  auto* c = corner.add_component<RectTransform>();
  // Anchor and pivot are both the top-right corner, so the position is the distance from the
  // screen's corner to the widget's.
  c->anchor_min = c->anchor_max = c->pivot = Vec2(1, 1);
  c->size_delta = Vec2(50, 50);
  c->set_anchored_position(Vec2(-10, -10));
  GameObject& fill = e.create_object("Fill", &button);
  auto* f = fill.add_component<RectTransform>();
  // Anchored to the left half of the button. The size delta is added to the anchored span: 200 *
  // 0.5 - 10 = 90 wide, at the button's full height of 80.
  f->anchor_min = Vec2(0, 0);
  f->anchor_max = Vec2(0.5f, 1);
  f->size_delta = Vec2(-10, 0);

  auto near = [](Vec2 a, Vec2 b) { return glm::length(a - b) < 1e-3f; };
  struct Case {
    int w, h;
    float scale;
  } cases[] = {{1280, 720, 1}, {2560, 1440, 2}, {1920, 720, std::sqrt(1.5f)}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h));
    e.service<Screen>().set_size(k.w, k.h);
    // With a blend of 0.5 the scale is the geometric mean of both ratios. 1920x720 has ratios 1.5
    // and 1, so sqrt(1.5), about 1.22.
    EXPECT_NEAR(canvas.get_component<Canvas>()->scale_factor(), k.scale, 1e-4f);
    const Vec2 mid(k.w / 2.0f, k.h / 2.0f);
    const Rect br = b->screen_rect();
    EXPECT_TRUE(near(br.center(), mid + Vec2(-200, 0) * k.scale));
    EXPECT_TRUE(near(br.size, Vec2(200, 80) * k.scale));
    EXPECT_TRUE(near(c->screen_rect().max(), Vec2(k.w, k.h) - Vec2(10) * k.scale));
    const Rect fr = f->screen_rect();
    EXPECT_TRUE(near(fr.size, Vec2(100 * k.scale - 10 * k.scale, 80 * k.scale)));
    // The 10 px come off both sides evenly, so the centre stays in the middle of the left half:
    // (50, 40) from the button's corner at scale 1, (100, 80) at scale 2.
    EXPECT_TRUE(near(fr.center(), br.min + Vec2(50 * k.scale, 40 * k.scale)));
    // The crosshair goes where it is told, whatever the screen.
    c->place_at_screen_point(Vec2(100, 50));
    // The pivot is what lands on the point, and here that is the top-right corner.
    EXPECT_TRUE(near(c->screen_rect().max(), Vec2(100, 50)));
    // Put back for the next screen size, whose corner check expects the 10 px offset.
    c->set_anchored_position(Vec2(-10, -10));
  }
}

TEST(Utf8Test, CharactersOfMixedTextAndMalformedBytes) {
  // One byte for the letter and three for each of the others still make three characters.
  EXPECT_EQ(utf8_characters("a观看"), (std::vector<std::string>{"a", "观", "看"}));
  // A stray continuation byte and a cut-off sequence each become U+FFFD.
  EXPECT_EQ(utf8_characters("\x80x\xE8\xA7"),
            (std::vector<std::string>{"\xEF\xBF\xBD", "x", "\xEF\xBF\xBD", "\xEF\xBF\xBD"}));
  // These bytes would encode U+D800, which UTF-8 does not allow. Every byte is replaced by itself,
  // so three bytes give three marks.
  EXPECT_EQ(utf8_sanitized("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  testing::TempDir dir;
  Engine e(Engine::Options{dir.path(), {}});
  auto* t = e.create_object("T").add_component<Text>();
  // Text added one character at a time must come out the same as the whole, with no multi-byte
  // character split.
  for (const std::string& ch : utf8_characters("购买 uzi")) t->append(ch);
  EXPECT_EQ(t->text, "购买 uzi");
}

}  // namespace
}  // namespace engine
