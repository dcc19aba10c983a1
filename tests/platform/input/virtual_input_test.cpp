// Virtual buttons and axes: frame edges, several sources, the released state,
// and the desktop mapping applied to key, gamepad and mouse events.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/data/registry.h"
#include "platform/input/input_mapping.h"
#include "platform/input/virtual_input.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Adds up the arguments of the clicks that reach it.
class KeyClickCounter : public Component {
 public:
  int total = 0;
  void Hit(int n) { total += n; }
  static void describe(ClassBuilder<KeyClickCounter>& c) { c.op("Hit", &KeyClickCounter::Hit); }
};
ENGINE_REGISTER_COMPONENT(KeyClickCounter);

class VirtualInputTest : public testing::EngineTest {
 protected:
  VirtualInput& input() { return engine().service<VirtualInput>(); }
  // (held, down this frame, up this frame)
  std::string state(const char* name) {
    return std::string(input().button(name) ? "H" : "-") + (input().button_down(name) ? "D" : "-") +
           (input().button_up(name) ? "U" : "-");
  }
};

TEST_F(VirtualInputTest, EdgesLastOneFrameAndBelongToTheFrameAfterABetweenFramesPress) {
  input().press("FireMissile");
  EXPECT_EQ(state("FireMissile"), "H--");  // the edge is the next frame's
  frames(1);
  EXPECT_EQ(state("FireMissile"), "HD-");
  frames(1);
  EXPECT_EQ(state("FireMissile"), "H--");
  input().release("FireMissile");
  frames(1);
  EXPECT_EQ(state("FireMissile"), "--U");
  frames(1);
  EXPECT_EQ(state("FireMissile"), "---");
}

TEST_F(VirtualInputTest, ButtonHeldByTwoSourcesStaysHeldUntilBothLetGo) {
  input().press("FireBullets", 1);
  input().press("FireBullets", 2);
  frames(1);
  input().release("FireBullets", 1);
  frames(1);
  EXPECT_EQ(state("FireBullets"), "H--");
  input().release("FireBullets", 2);
  frames(1);
  EXPECT_EQ(state("FireBullets"), "--U");
}

TEST_F(VirtualInputTest, ReleasedStateDropsEveryHolderAndAnUnseenPress) {
  input().press("FireBullets", 1);
  input().press("FireBullets", 2);
  input().set_button_released("FireBullets");
  frames(1);
  EXPECT_EQ(state("FireBullets"), "---");  // neither held nor a press edge
  input().release("FireBullets", 1);       // a holder letting go later: no edge
  frames(1);
  EXPECT_EQ(state("FireBullets"), "---");
  input().press("FireBullets", 1);
  frames(1);
  EXPECT_EQ(state("FireBullets"), "HD-");
}

TEST_F(VirtualInputTest, AxisReadsItsStrongestSourceAndMotionLastsOneFrame) {
  input().set_axis("Horizontal1", 0.3f, 1);
  input().set_axis("Horizontal1", -0.8f, 2);
  EXPECT_FLOAT_EQ(input().axis("Horizontal1"), -0.8f);
  input().set_axis("Horizontal1", 0, 2);
  EXPECT_FLOAT_EQ(input().axis("Horizontal1"), 0.3f);
  input().add_axis_delta("Mouse X", 2);
  input().add_axis_delta("Mouse X", 3);
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Mouse X"), 5);
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Mouse X"), 0);
  EXPECT_FLOAT_EQ(input().axis("No Such Axis"), 0);
}

// Held, nothing reads as pushed or pressed whoever feeds it; the hold ends
// when asked or when its holder goes, and what is still held reads again.
TEST_F(VirtualInputTest, AHoldSilencesEverySourceUntilItEndsOrItsHolderGoes) {
  write_scene("S",
              R"({"objects": [{"name": "Intro", "components": [{"type": "KeyClickCounter"}]}]})");
  ASSERT_EQ(engine().load_scene_now("S"), "");
  GameObject* intro = engine().find("Intro");
  input().set_axis("Vertical1", 1, 7);
  input().hold(*intro->get_component<KeyClickCounter>());
  input().press("FireBullets", 8);
  frames(1);
  EXPECT_EQ(input().axis("Vertical1"), 0);
  EXPECT_EQ(state("FireBullets"), "---");
  input().end_hold();
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Vertical1"), 1);
  EXPECT_EQ(state("FireBullets"), "H--");  // still held, no new press

  input().hold(*intro->get_component<KeyClickCounter>());
  EXPECT_EQ(input().axis("Vertical1"), 0);
  engine().destroy(*intro);
  frames(1);
  EXPECT_FALSE(input().held());
  EXPECT_FLOAT_EQ(input().axis("Vertical1"), 1);
}

class InputMappingTest : public VirtualInputTest {
 protected:
  InputMappingTest() {
    const std::string error = mapping.load_file(GAME_SOURCE_DIR "/assets/input/desktop.json");
    EXPECT_EQ(error, "");
  }
  InputMapping mapping;
};

TEST_F(InputMappingTest, KeysFeedButtonsAndAxesFromTheNextFrame) {
  mapping.queue_key(input(), "W", true);
  mapping.queue_key(input(), "space", true);  // key names in any case
  EXPECT_EQ(input().axis("Vertical1"), 0);
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Vertical1"), 1);
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);  // W drives the car as well as walking
  EXPECT_EQ(state("FireBullets"), "HD-");
  // Opposite keys cancel; key repeat changes nothing.
  mapping.queue_key(input(), "S", true);
  mapping.queue_key(input(), "Space", true);
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Vertical1"), 0);
  EXPECT_EQ(state("FireBullets"), "H--");
  mapping.queue_key(input(), "W", false);
  mapping.queue_key(input(), "Space", false);
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Vertical1"), -1);
  EXPECT_EQ(state("FireBullets"), "--U");
  // The space bar and the right mouse button hold the fire button together.
  mapping.queue_key(input(), "Space", true);
  mapping.queue_key(input(), "Mouse Right", true);
  mapping.queue_key(input(), "Space", false);
  mapping.queue_key(input(), "F", true);
  frames(1);
  EXPECT_EQ(state("FireBullets"), "HD-");
  EXPECT_EQ(state("FireMissile"), "HD-");
  EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0);  // the arrows are the plane's
  mapping.queue_key(input(), "Right", true);
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Horizontal"), 1);
  EXPECT_FLOAT_EQ(input().axis("Horizontal1"), 0);
}

TEST_F(InputMappingTest, GamepadSticksHaveADeadZoneAndTriggersActAsButtons) {
  mapping.queue_gamepad_axis(input(), "leftx", 0.1f);
  mapping.queue_gamepad_axis(input(), "lefty", -1.0f);  // pushed up
  mapping.queue_gamepad_axis(input(), "righttrigger", 0.8f);
  frames(1);
  EXPECT_EQ(input().axis("Horizontal1"), 0);
  EXPECT_FLOAT_EQ(input().axis("Vertical1"), 1);
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
  EXPECT_EQ(state("FireBullets"), "HD-");
  mapping.queue_gamepad_axis(input(), "righttrigger", 0.2f);
  mapping.queue_key(input(), "pad:b", true);
  frames(1);
  EXPECT_EQ(state("FireBullets"), "--U");
  EXPECT_EQ(state("FireMissile"), "HD-");
}

TEST_F(InputMappingTest, MouseMotionMovesTheLookAxesForOneFrame) {
  mapping.queue_mouse_motion(input(), 10, -20);
  frames(1);
  EXPECT_FLOAT_EQ(input().axis("Mouse X"), 1);
  EXPECT_FLOAT_EQ(input().axis("Mouse Y"), -2);
  frames(1);
  EXPECT_EQ(input().axis("Mouse X"), 0);
}

// A key clicks the first button of its list that a player could click now:
// hidden and non-interactable ones are passed over, and with none of them
// shown the key does nothing.
TEST_F(InputMappingTest, KeysClickTheFirstButtonOfTheirListThatIsShown) {
  write_scene("S", R"({"objects": [
    {"name": "Board", "components": [{"type": "KeyClickCounter"}]},
    {"name": "Exit", "active": false, "components": [{"type": "Button",
      "onClick": [{"target": "Board", "component": "KeyClickCounter", "operation": "Hit", "argument": 1}]}]},
    {"name": "Locked", "components": [{"type": "Button", "interactable": false,
      "onClick": [{"target": "Board", "component": "KeyClickCounter", "operation": "Hit", "argument": 10}]}]},
    {"name": "Open", "components": [{"type": "Button",
      "onClick": [{"target": "Board", "component": "KeyClickCounter", "operation": "Hit", "argument": 100}]}]}]})");
  ASSERT_EQ(engine().load_scene_now("S"), "");
  ASSERT_EQ(mapping.parse(Json::parse(R"({"clicks": {"E": ["Exit", "Locked", "Open"],
                                                     "X": ["Exit"]}})")),
            "");
  auto hits = [&] { return engine().find("Board")->get_component<KeyClickCounter>()->total; };
  mapping.queue_key(input(), "e", true);
  frames(1);
  EXPECT_EQ(hits(), 100);
  mapping.queue_key(input(), "E", false);
  mapping.queue_key(input(), "X", true);
  frames(1);
  EXPECT_EQ(hits(), 100);  // "Exit" is hidden
  engine().find_by_path("Exit")->set_active(true);
  mapping.queue_key(input(), "E", true);  // each press clicks once
  frames(2);
  EXPECT_EQ(hits(), 101);
  EXPECT_EQ(mapping.keys_clicking("Open"), std::vector<std::string>{"E"});
  EXPECT_EQ(mapping.keys_clicking("Exit"), (std::vector<std::string>{"E", "X"}));
}

TEST(InputMappingListingTest, ControlsAreListedAsWrittenForTextsThatNameThem) {
  InputMapping mapping;
  ASSERT_EQ(mapping.parse(Json::parse(R"({
    "buttons": {"Fire": ["Space", "Mouse Left", "pad:a"]},
    "axes": {"Walk": {"negative": ["S"], "positive": ["W", "Up"], "gamepad": "lefty"},
             "Look": {"mouse": "x"}},
    "clicks": {"Tab": ["Aim"], "Space": ["Ok"]}})")),
            "");
  EXPECT_EQ(mapping.controls_of("Fire"),
            (std::vector<std::string>{"Space", "Mouse Left", "pad:a"}));
  EXPECT_EQ(mapping.controls_of("Walk"), (std::vector<std::string>{"S", "W", "Up"}));
  EXPECT_TRUE(mapping.controls_of("Look").empty());
  EXPECT_TRUE(mapping.controls_of("Aim").empty());  // a click path, not a binding
  // Each key once, gamepad controls left out.
  EXPECT_EQ(mapping.all_keys(),
            (std::vector<std::string>{"Space", "Mouse Left", "S", "W", "Up", "Tab"}));
}

TEST(InputMappingFileTest, BadFilesGiveAMessageAndAnEmptyMapping) {
  testing::TempDir dir;
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{", "malformed JSON"},
      {"[1e400]", "a number is out of range"},
      {R"({"buttons": {"Fire": "Space"}})", "button \"Fire\": expected a list"},
      {R"({"axes": {"H": {"mouse": "z"}}})", "axis \"H\": \"mouse\" must be"},
      {R"({"deadZone": 1.5})", "deadZone"},
  };
  for (const Case& c : cases) {
    InputMapping m;
    const std::string error = m.load_file(dir.write("map.json", c.text));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("map.json"), std::string::npos) << error;
    EXPECT_TRUE(m.empty());
  }
  InputMapping m;
  EXPECT_NE(m.load_file(dir.path() / "missing.json").find("no such input map"), std::string::npos);
  const auto pipe = dir.path() / "pipe.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  EXPECT_NE(m.load_file(pipe).find("is a pipe"), std::string::npos);  // and no hang
}

}  // namespace
}  // namespace engine
