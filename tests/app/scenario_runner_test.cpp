// The scenario runner, driven by small scripts over a small scene.

#include "app/runner/scenario_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "platform/data/registry.h"
#include "platform/data/settings_store.h"
#include "tests/app/run_and_read.h"
#include "tests/support/engine_fixture.h"

namespace app {
namespace {

using engine::Json;

// A probe component whose operations leave a trace in two fields, so a script can change it with
// "call", "message" or "set" and read the effect back with a "field" print. It draws nothing and
// has no per-frame code, which means the numbers a test sees come from the script's own steps.
class Counter : public engine::Component {
 public:
  int hits = 0;
  std::string last;
  void Hit(int n) { hits += n; }
  void Say(std::string s) { last = std::move(s); }
  // Queues Hit(1) by operation name, due 0.5 game seconds later. Tests rely on that delay: after
  // 0.2 s the hit is still missing, after 0.6 s it has landed, and waits on `hits` are expected to
  // end near 0.5.
  void AddLater() { invoke("Hit", 0.5f, 1); }
  // Writes "Cash" without saving the store.
  void Store(int n) { engine().settings().set("Cash", n); }
  // The strings given here are the names scripts use for "name" and "op", and error texts quote
  // them too. "Hit" is also the name AddLater passes to invoke, so renaming it here means changing
  // it there.
  static void describe(engine::ClassBuilder<Counter>& c) {
    c.field("hits", &Counter::hits).field("last", &Counter::last);
    c.op("Hit", &Counter::Hit).op("Say", &Counter::Say).op("AddLater", &Counter::AddLater);
    c.op("Store", &Counter::Store);
  }
};
// Scene files and scripts know the class by this string and not by its C++ name, and the expected
// errors such as "TestCounter has no field" contain it.
ENGINE_REGISTER_COMPONENT_AS(Counter, "TestCounter");

// Gives each test its own data folder with one listed scene, Arena. A test may add scenes or
// overwrite these files before it calls run(), since the files are read when a script is played.
class ScenarioRunnerTest : public ::testing::Test {
 protected:
  // Log echo is a process-wide switch, so it goes off here and the destructor turns it back on for
  // whatever test comes next.
  ScenarioRunnerTest() {
    engine::Log::set_echo(false);
    // A script can name a scene by its bare name when it is in this list, as with "Arena". Tests
    // that write a scene without listing it pass the full path of its file instead.
    dir_.write("scenes/build.json", R"({"scenes": ["Arena"]})");
    // Board carries the counter. Hidden starts inactive and gives the scripts a child path,
    // "Board/Hidden", for checking what is active.
    dir_.write("scenes/Arena.json", R"({"objects": [
      {"name": "Board", "components": [{"type": "TestCounter"}],
       "children": [{"name": "Hidden", "active": false}]}]})");
  }
  ~ScenarioRunnerTest() override { engine::Log::set_echo(true); }

  // Runs a script; returns the error (empty on success) and fills `lines`.
  std::string run(const std::string& script) {
    // Each call is a separate run with default options, and `lines` afterwards holds that run's
    // output only. Tests that need another screen size or a touch-only run call run_and_read
    // themselves.
    return testing::run_and_read({dir_.path(), std::nullopt}, Json::parse(script), lines);
  }

  engine::testing::TempDir dir_;
  std::vector<Json> lines;
};

TEST_F(ScenarioRunnerTest, PlaysAScriptAndPrintsWhatItIsAsked) {
  // The delayed hit is queued at time 0. Ten frames of 0.02 s reach 0.2 s, before it is due, so
  // the first print shows 2; another 0.4 s passes the 0.5 s mark and the second print shows 3. The
  // keys "Cash" and "cash" differ only in case, and the later print must show 30000 and not -1.
  const std::string error = run(R"({"scene": "Arena", "steps": [
    {"set_keys": {"Cash": 30000, "cash": -1}},
    {"call": "Board", "component": "TestCounter", "op": "Hit", "arg": 2},
    {"call": "Board", "component": "TestCounter", "op": "AddLater"},
    {"frames": 10, "dt": 0.02},
    {"print": {"field": "Board", "component": "TestCounter", "name": "hits"}},
    {"seconds": 0.4},
    {"message": "Board", "op": "Say", "arg": "你好"},
    {"move": "Board", "position": [1, 2, 3]},
    {"print": {"field": "Board", "component": "TestCounter", "name": "hits"}},
    {"print": {"field": "Board", "component": "TestCounter", "name": "last"}},
    {"print": {"key": "Cash"}},
    {"print": {"active": "Board/Hidden"}},
    {"time_scale": 0},
    {"frames": 5},
    {"print": "time"},
    {"message": "Board", "op": "Say"},
    {"print": {"field": "Board", "component": "TestCounter", "name": "last"}}]})");
  ASSERT_EQ(error, "");
  // Seven prints give seven lines, in script order. `last` holds the earlier text until the final
  // message, so if that message were not delivered, lines[6] would still show the old text.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[6]["value"], "");  // a message without a text reaches the object
  EXPECT_EQ(lines[0]["value"], 2);   // the delayed hit is not due yet
  EXPECT_EQ(lines[1]["value"], 3);
  EXPECT_EQ(lines[2]["value"], "你好");
  EXPECT_EQ(lines[3], (Json{{"key", "Cash"}, {"value", 30000}}));
  EXPECT_EQ(lines[4]["value"], false);
  // 10 x 0.02 s plus 0.4 s makes 0.6 s. The five frames played at time_scale 0 add nothing to it.
  EXPECT_NEAR(lines[5]["time"].get<double>(), 0.6, 1e-6);
  EXPECT_EQ(lines[5]["time_scale"], 0);
}

TEST_F(ScenarioRunnerTest, TheStoreStartsEmptyEveryRun) {
  // Both runs use the same data folder, so a store kept there or in memory would hand the 5 on to
  // the second run. A key nobody has set prints as 0.
  ASSERT_EQ(run(R"({"scene": "Arena", "steps": [{"set_keys": {"Cash": 5}}]})"), "");
  ASSERT_EQ(run(R"({"scene": "Arena", "steps": [{"print": {"key": "Cash"}}]})"), "");
  EXPECT_EQ(lines.at(0)["value"], 0);
}

TEST_F(ScenarioRunnerTest, PressesWidgetsAndVirtualInputAsAPlayerWould) {
  // Positions count from the canvas centre in layout pixels: Fire spans x -400 to -200, Locked 200
  // to 400, and Trigger lies below both, so no widget covers another. The two arguments differ on
  // purpose: `hits` is 5 if Fire alone acted and 105 if Locked did as well.
  dir_.write("scenes/Hud.json", R"({"objects": [
    {"name": "Board", "components": [{"type": "TestCounter"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
     "children": [
      {"name": "Fire", "position": [-300, 0, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
                      {"type": "Button", "onClick": [{"target": "Board", "operation": "Hit", "argument": 5}]}]},
      {"name": "Locked", "position": [300, 0, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
                      {"type": "Button", "interactable": false,
                       "onClick": [{"target": "Board", "operation": "Hit", "argument": 100}]}]},
      {"name": "Trigger", "position": [0, -200, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [100, 80]}, {"type": "Image"},
                      {"type": "VirtualButton", "buttonName": "Shoot"}]}]}]})");
  // The order of steps and frames matters here. A press shows as down after its first frame and as
  // up after the second, so the script plays one frame at a time between these prints. The touch
  // and the lift both name finger 2, and the input is read by its buttonName, "Shoot", not by the
  // object's path.
  const std::string error = run(R"({"scene": ")" + (dir_.path() / "scenes/Hud.json").string() +
                                R"(", "steps": [
    {"click": "Canvas/Fire"}, {"click": "Canvas/Locked"}, {"frames": 2},
    {"print": {"field": "Board", "component": "TestCounter", "name": "hits"}},
    {"axis": "Horizontal1", "value": 0.5}, {"hold": "FireBullets"}, {"press": "FireMissile"},
    {"frames": 1},
    {"print": {"input": "Horizontal1"}}, {"print": {"input": "FireBullets"}},
    {"print": {"input": "FireMissile"}},
    {"release": "FireBullets"}, {"frames": 1},
    {"print": {"input": "FireBullets"}}, {"print": {"input": "FireMissile"}},
    {"touch": "Canvas/Trigger", "finger": 2}, {"frames": 3}, {"print": {"input": "Shoot"}},
    {"lift": 2}, {"frames": 1}, {"print": {"input": "Shoot"}}]})");
  ASSERT_EQ(error, "");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]["value"], 5);  // the locked button ignored its click
  EXPECT_FLOAT_EQ(lines[1]["axis"].get<float>(), 0.5f);
  EXPECT_EQ(lines[2]["held"], true);
  EXPECT_EQ(lines[3]["down"], true);
  // One frame after the release the button reports the release itself. FireMissile reports the
  // same in that frame although the script never released it.
  EXPECT_EQ(lines[4]["up"], true);
  EXPECT_EQ(lines[5]["held"], false);  // a press is a tap
  EXPECT_EQ(lines[5]["up"], true);
  EXPECT_EQ(lines[6]["held"], true);  // a finger stays on the on-screen button
  EXPECT_EQ(lines[7]["held"], false);
}

TEST_F(ScenarioRunnerTest, TellsWhetherAWidgetWouldTakeAPressNow) {
  // Curtain shares Fire's centre and, at 400x200, covers it wholly; it comes later among the
  // children, so it lies on top. It has an Image and no button, which is enough to block a press.
  // Its area, x -500 to -100 and y -100 to 100, stays clear of Locked, Off and Trigger, so those
  // cases are decided by their own state.
  dir_.write("scenes/Hud.json", R"({"objects": [
    {"name": "Board", "components": [{"type": "TestCounter"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
     "children": [
      {"name": "Fire", "position": [-300, 0, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
                      {"type": "Button"}]},
      {"name": "Locked", "position": [300, 0, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
                      {"type": "Button", "interactable": false}]},
      {"name": "Off", "position": [0, 200, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
                      {"type": "Button", "enabled": false}]},
      {"name": "Hidden", "active": false,
       "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
                      {"type": "Button"}]},
      {"name": "Trigger", "position": [0, -200, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [100, 80]}, {"type": "Image"},
                      {"type": "VirtualButton", "buttonName": "Shoot"}]},
      {"name": "Curtain", "position": [-300, 0, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [400, 200]}, {"type": "Image"}]}]}]})");
  struct Case {
    const char* path;
    const char* why;  // empty: pressable
  };
  // One row for each reason a press can be refused here, plus Trigger, which shows that a
  // VirtualButton counts as pressable just as a Button would. Locked and Off differ: one has its
  // "interactable" flag cleared, the other has the whole component disabled.
  const Case cases[] = {
      {"Canvas/Trigger", ""},
      {"Canvas/Fire", "\"Canvas/Fire\" is covered by \"Canvas/Curtain\""},
      {"Canvas/Locked", "\"Canvas/Locked\" is not interactable"},
      {"Canvas/Off", "the button of \"Canvas/Off\" is switched off"},
      {"Canvas/Hidden", "\"Canvas/Hidden\" is not active"},
      {"Canvas/Nothing", "no object at \"Canvas/Nothing\""},
      {"Board", "\"Board\" has no RectTransform"},
  };
  const std::string scene = (dir_.path() / "scenes/Hud.json").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(run(R"({"scene": ")" + scene + R"(", "steps": [{"frames": 1},
      {"print": {"pressable": ")" +
                  c.path + R"("}}]})"),
              "");
    ASSERT_EQ(lines.size(), 1u);
    // An empty `why` turns into an expected value of true, and a filled one into false. The reason
    // is compared only for refused widgets.
    EXPECT_EQ(lines[0]["value"], !*c.why);
    if (*c.why) {
      EXPECT_EQ(lines[0]["why"], c.why);
    }
  }
  // A wait on it: the curtain lifts, and the button can be pressed.
  ASSERT_EQ(run(R"({"scene": ")" + scene + R"(", "steps": [{"frames": 1},
    {"wait_until": {"pressable": "Canvas/Fire", "equals": true}, "timeout": 0.1, "else": "continue"},
    {"deactivate": "Canvas/Curtain"},
    {"wait_until": {"pressable": "Canvas/Fire", "equals": true}, "timeout": 0.1}]})"),
            "");
  // Only the first wait prints: it runs out after 0.1 s under the curtain, and its "else" lets the
  // script go on. The second has no "else", so it is silent when it holds, and a timeout there
  // would come back as an error from run().
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["held"], false);
}

// A stick pushed in the layout's pixels moves it as far on a screen twice
// the layout's size as on the layout's own; in screen pixels, half as far.
TEST_F(ScenarioRunnerTest, AGestureInReferencePixelsIsTheSameAtEveryScreenSize) {
  // The stick gives full deflection at 70 layout pixels, so a push of 35 reads 0.5. The canvas
  // names no reference resolution; the expected values rest on a layout of 1280x720.
  dir_.write("scenes/Stick.json", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "fitInside": true}],
     "children": [
      {"name": "Stick", "components": [{"type": "RectTransform", "sizeDelta": [140, 140]},
        {"type": "Image"}, {"type": "Joystick", "movementRange": 70}]}]}]})");
  // The first push is given in layout pixels, the second in screen pixels. Finger 1 is lifted in
  // between, so the second reading comes from the second touch alone.
  const std::string script = R"({"scene": ")" + (dir_.path() / "scenes/Stick.json").string() +
                             R"(", "steps": [
    {"touch": "Canvas/Stick", "offset": [0, 35], "reference": true}, {"frames": 1},
    {"print": {"input": "Vertical"}}, {"lift": 1},
    {"touch": "Canvas/Stick", "offset": [0, 35]}, {"frames": 1},
    {"print": {"input": "Vertical"}}]})";
  // At 2560x1440 the canvas is scaled by 2, so 35 screen pixels are 17.5 layout pixels, and 17.5 /
  // 70 gives 0.25. At 1280x720 both units are the same and both readings are 0.5.
  for (const auto& [size, in_screen_pixels] :
       {std::pair{std::pair{1280, 720}, 0.5f}, std::pair{std::pair{2560, 1440}, 0.25f}}) {
    SCOPED_TRACE(size.first);
    RunnerOptions options{dir_.path(), std::nullopt};
    options.screen = size;
    ASSERT_EQ(testing::run_and_read(options, Json::parse(script), lines), "");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0]["axis"].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(lines[1]["axis"].get<float>(), in_screen_pixels);
  }
}

// A touch-only run plays what fingers on the glass do, and stops at the
// first step they could not make, once the scene is there.
TEST_F(ScenarioRunnerTest, ATouchOnlyRunRefusesWhatAFingerCannotDo) {
  RunnerOptions options{dir_.path(), std::nullopt};
  options.touch_only = true;
  // Keys, platform and screen are set before the first frame, which a touch-only run allows as
  // preparation. The wait holds as soon as it is checked and prints nothing, so the key's print is
  // the only line.
  const std::string played = R"({"scene": "Arena", "steps": [
    {"set_keys": {"Cash": 5}}, {"platform": "Android"}, {"screen": [2400, 1080]},
    {"frames": 2}, {"seconds": 0.1}, {"print": {"key": "Cash"}},
    {"wait_until": {"key": "Cash", "equals": 5}, "timeout": 1}]})";
  ASSERT_EQ(testing::run_and_read(options, Json::parse(played), lines), "");
  ASSERT_EQ(lines.size(), 1u);
  // Each pair holds the kind the error must quote and the step itself. "set_keys" is here as well
  // as in the script above: what was accepted before the first frame is refused after it.
  const std::pair<const char*, const char*> refused[] = {
      {"axis", R"({"axis": "Vertical1", "value": 1})"},
      {"press", R"({"press": "FireMissile"})"},
      {"call", R"({"call": "Board", "component": "TestCounter", "op": "Hit", "arg": 1})"},
      {"set_keys", R"({"set_keys": {"Cash": 30000}})"},
      {"time_scale", R"({"time_scale": 0})"},
      {"move", R"({"move": "Board", "position": [0, 0, 1]})"}};
  for (const auto& [kind, step] : refused) {
    SCOPED_TRACE(step);
    // The leading frame brings the scene up, which makes the tested step number 2 and puts it past
    // the point where preparation is allowed.
    const Json script =
        Json::parse(R"({"scene": "Arena", "steps": [{"frames": 1}, )" + std::string(step) + "]}");
    EXPECT_EQ(testing::run_and_read(options, script, lines),
              "step 2: a touch-only run takes no \"" + std::string(kind) +
                  "\" step: only a finger's (click, slider, drag, touch, lift), time, "
                  "waits and prints once the scene is there");
  }
}

// A touch-only run takes no widget the screen's edge cuts, though its centre
// could still be pressed, and no slide that would leave the glass.
TEST_F(ScenarioRunnerTest, InATouchOnlyRunAFingerStaysOnTheGlass) {
  // The screen reaches 640 pixels to each side of the centre and 360 up and down. Edge spans x 500
  // to 700, so it is cut though its centre at 600 is visible. Stick spans x -630 to -490 and y
  // -350 to -210, which leaves it whole with 10 pixels to spare.
  dir_.write("scenes/Edges.json", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "fitInside": true}],
     "children": [
      {"name": "Edge", "position": [600, 0, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [200, 100]}, {"type": "Image"},
                      {"type": "Button"}]},
      {"name": "Stick", "position": [-560, -280, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [140, 140]}, {"type": "Image"},
                      {"type": "Joystick", "movementRange": 70}]}]}]})");
  const std::string scene = (dir_.path() / "scenes/Edges.json").string();
  struct Case {
    const char* step;
    const char* error;
  };
  // The slides start at Stick's centre, (-560, -280). Moving 100 left ends at -660, past -640, and
  // moving 100 down ends at -380, past -360; both are refused. Moving 70 left ends at -630, still
  // on the screen, and is accepted.
  const Case cases[] = {
      {R"({"click": "Canvas/Edge"})",
       "step 2: \"Canvas/Edge\" is cut by the screen's edge at 1280x720"},
      {R"({"touch": "Canvas/Edge"})",
       "step 2: \"Canvas/Edge\" is cut by the screen's edge at 1280x720"},
      {R"({"touch": "Canvas/Stick", "offset": [-100, 0]})",
       "step 2: a finger slid from \"Canvas/Stick\" would leave the screen"},
      {R"({"drag": "Canvas/Stick", "delta": [0, -100]})",
       "step 2: a finger slid from \"Canvas/Stick\" would leave the screen"},
      {R"({"touch": "Canvas/Stick", "offset": [-70, 0]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const Json script =
        Json::parse(R"({"scene": ")" + scene + R"(", "steps": [{"frames": 1}, )" + c.step + "]}");
    RunnerOptions options{dir_.path(), std::nullopt};
    options.touch_only = true;
    EXPECT_EQ(testing::run_and_read(options, script, lines), c.error);
    options.touch_only = false;  // a script may still press what a player could not
    EXPECT_EQ(testing::run_and_read(options, script, lines), "");
  }
  // The layout printed: the cut target with the share of it on the screen.
  ASSERT_EQ(run(R"({"scene": ")" + scene + R"(", "steps": [{"frames": 1}, {"print": "layout"}]})"),
            "");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["layout"], Json::parse("[1280, 720]"));
  // Only Edge is listed, since a widget that is wholly on the screen does not count as cut,
  // however near the edge it is.
  ASSERT_EQ(lines[0]["cut"].size(), 1u);
  EXPECT_EQ(lines[0]["cut"][0]["path"], "Canvas/Edge");
  // 140 of Edge's 200 pixels lie inside the screen, hence 0.7.
  EXPECT_NEAR(lines[0]["cut"][0]["shown"].get<double>(), 0.7, 1e-4);
}

// A script that must fail, and a piece of the error it must return. Only a piece is compared, so a
// row fixes as much of the wording as it spells out.
struct BadScript {
  const char* script;
  const char* error_part;
};

TEST_F(ScenarioRunnerTest, BadScriptsStopWithOneClearError) {
  // Several numbers are picked so that a careless conversion would give a harmless-looking value:
  // 4294967299 is 2^32 + 3 and would wrap to 3 frames, 18446744073709551615 is 2^64 - 1 and would
  // wrap to -1. Steps are counted from 1. When a step or print names two kinds, the message gives
  // them in alphabetical order, whatever their order in the script.
  const BadScript cases[] = {
      {R"([1, 2])", "a script must be a JSON object"},
      {R"({"scene": "Nowhere"})", "unknown scene \"Nowhere\""},
      {R"({"scene": "Arena", "steps": [{"jump": 1}]})", "step 1: unknown step"},
      {R"({"scene": "Arena", "steps": [{"frames": 1}, {"move": "Nobody", "position": [0,0,0]}]})",
       "step 2: no object at path \"Nobody\""},
      {R"({"scene": "Arena", "steps": [{"print": {"field": "Board", "component": "TestCounter", "name": "nope"}}]})",
       "TestCounter has no field \"nope\""},
      {R"({"scene": "Arena", "steps": [{"call": "Board", "component": "TestCounter", "op": "Fly"}]})",
       "TestCounter has no operation \"Fly\""},
      {R"({"scene": "Arena", "steps": [{"call": "Board", "component": "TestCounter", "op": "Hit", "arg": "x"}]})",
       "takes an int, not a string"},
      {R"({"scene": "Arena", "steps": [{"call": "Board", "component": "Rigidbody", "op": "Hit"}]})",
       "has no Rigidbody component"},
      {R"({"scene": "Arena", "steps": [{"message": "Nobody", "op": "Say"}]})",
       "no active object named"},
      {R"({"scene": "Arena", "steps": [{"set_keys": {"Cash": 1.5}}]})", "must be a 32-bit integer"},
      {R"({"scene": "Arena", "steps": [{"frames": 2, "dt": -1}]})",
       "\"dt\" must be a number from 0.0001 to 1"},
      // Values are checked as the engine takes them: nothing rounds to 0,
      // overflows to infinity or wraps on the way.
      {R"({"scene": "Arena", "steps": [{"seconds": 1, "dt": 1e-300}]})",
       "step 1: \"dt\" must be a number from 0.0001 to 1"},
      {R"({"scene": "Arena", "steps": [{"seconds": 1e12}]})",
       "step 1: \"seconds\" must be a number from 0 to"},
      // The bound the message names is the bound kept (see LongestStep... below).
      {R"({"scene": "Arena", "steps": [{"seconds": 20000.001, "dt": 0.02}]})",
       "step 1: \"seconds\" must be a number from 0 to 20000 (1000000 frames of 0.02 s)"},
      {R"({"scene": "Arena", "steps": [{"time_scale": 1e300}]})",
       "step 1: \"time_scale\" must be a number from 0 to 100"},
      {R"({"scene": "Arena", "steps": [{"frames": 4294967299}]})",
       "step 1: \"frames\" must be a whole number from 0 to 1000000"},
      {R"({"scene": "Arena", "steps": [{"drag": "Board", "delta": [1, 0], "steps": 2147483647}]})",
       "step 1: \"steps\" must be a whole number from 1 to 1000"},
      {R"({"scene": "Arena", "steps": [{"axis": "Horizontal", "value": 1e300}]})",
       "step 1: \"value\" must be a number from"},
      {R"({"scene": "Arena", "steps": [{"set_keys": {"Cash": 18446744073709551615}}]})",
       "step 1: stored key \"Cash\" must be a 32-bit integer"},
      // Misspelt and doubled keys stop the script at their step.
      {R"({"scene": "Arena", "steps": [{"frames": 1}, {"frames": 2, "dtt": 0.5}]})",
       "step 2: unknown key \"dtt\" in a \"frames\" step"},
      {R"({"scene": "Arena", "steps": [{"frames": 2, "click": "Board"}]})",
       "step 1: one step names two kinds, \"click\" and \"frames\""},
      {R"({"scene": "Arena", "steps": [{"print": {"key": "Cash", "active": "Board"}}]})",
       "step 1: one print names two kinds, \"active\" and \"key\""},
      {R"({"scene": "Arena", "steps": [{"print": {"field": "Board", "component": "TestCounter", "nmae": "hits"}}]})",
       "step 1: unknown key \"nmae\" in a \"field\" print"},
  };
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string error = run(c.script);
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
  }
}

// 20000 s of 0.02 s frames is the 1,000,000 frames the refusal above names,
// although a float holds 0.02 a little below.
TEST_F(ScenarioRunnerTest, LongestSecondsStepRunsTheFramesItsBoundNames) {
  // 20000 / 0.02 is exactly 1000000, but dividing by the float nearest to 0.02 gives slightly
  // more, and rounding that up would run one frame too many. The exact frame count below catches
  // this.
  ASSERT_EQ(run(R"({"scene": "Arena", "steps": [
    {"seconds": 20000, "dt": 0.02}, {"seconds": 0.03}, {"print": "time"}]})"),
            "");
  ASSERT_EQ(lines.size(), 1u);
  // The million frames come from the first step. The 0.03 s step adds two, the second of them
  // needed only in part.
  EXPECT_EQ(lines[0]["frame"], 1000000 + 2);  // a part of a frame counts as a whole one
}

// A write the store drops (past its size limit) stops the script at its step.
TEST_F(ScenarioRunnerTest, AKeyTheStoreRefusesStopsTheScript) {
  // 17 x 2^20 is 17825792 bytes, the size the error must state. The key's name is what is too
  // large; its value is just 1.
  const std::string huge(17u << 20, 'k');
  const std::string error = testing::run_and_read(
      {dir_.path(), std::nullopt},
      Json{{"scene", "Arena"},
           {"steps", Json::array({Json{{"frames", 1}}, Json{{"set_keys", {{huge, 1}}}}})}},
      lines);
  // rfind with position 0 matches at the start only, so this is a prefix test. The failure output
  // is cut to 80 characters in case the whole key ended up in the message.
  EXPECT_EQ(error.rfind("step 2: the store refused key \"kkkk", 0), 0u) << error.substr(0, 80);
  EXPECT_NE(error.find("(17825792 bytes)"), std::string::npos);
  // The message must shorten the key: quoting it in full would make the error as long as the key,
  // some 17 million characters.
  EXPECT_LT(error.size(), 200u);
}

TEST_F(ScenarioRunnerTest, ScriptFilesPastTheirLimitsFailWithoutAHang) {
  // 100000 nested arrays could exhaust the stack of a parser or destructor that recurses once per
  // level, so the depth limit has to stop the file while it is being read.
  const auto script =
      dir_.write("deep.json", R"({"scene": "Arena", "steps": [{"print": )" +
                                  std::string(100000, '[') + std::string(100000, ']') + "}]}");
  const auto pipe = dir_.path() / "pipe.json";
  // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody does
  // here. The runner has to notice what kind of file it is first, or the test would hang instead
  // of failing.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::ostringstream out;
  // The runner is used directly because run() takes script text that the test parses itself, while
  // these limits belong to run_file. The same runner handles both files, so one failure must not
  // spoil the next call.
  ScenarioRunner runner({dir_.path(), std::nullopt}, out);
  EXPECT_NE(runner.run_file(script).find("nested deeper than 64 levels"), std::string::npos);
  EXPECT_NE(runner.run_file(pipe).find("is a pipe"), std::string::npos);
}

// The store's temporary folder goes on every way out, a failing step
// included.
TEST_F(ScenarioRunnerTest, TheTemporaryStoreFolderIsRemovedWhateverHappens) {
  // TMPDIR is pointed at this folder so that whatever a run leaves behind shows up in it. Both
  // `tmp` and `dir_` are created before the switch and so do not land inside the watched folder.
  engine::testing::TempDir tmp;
  const char* old_tmp = std::getenv("TMPDIR");
  // The value is copied because the pointer from getenv may no longer be valid after setenv.
  // `old_tmp` itself is kept only to tell an unset variable from an empty one when restoring.
  const std::string saved = old_tmp ? old_tmp : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  // add_step is static, so the step is known to the runners that run() creates later. Its handler
  // throws in order to test that an exception is turned into an ordinary step error and the folder
  // is still removed.
  ScenarioRunner::add_step("test_throw", [](ScenarioRunner&, const Json&) {
    throw std::runtime_error("the step broke");
  });
  // Three ways out of a run: success, a step that is not known, and a step that throws. Each sets
  // a key first, so the store has been used by the time the run ends.
  const std::string scripts[] = {
      R"({"scene": "Arena", "steps": [{"set_keys": {"Cash": 5}}, {"frames": 1}]})",
      R"({"scene": "Arena", "steps": [{"set_keys": {"Cash": 5}}, {"jump": 1}]})",
      R"({"scene": "Arena", "steps": [{"set_keys": {"Cash": 5}}, {"test_throw": 1}]})",
  };
  // The checks in this loop are EXPECTs: an ASSERT would return from the test at once and leave
  // TMPDIR pointing at a folder that is about to be deleted.
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    const std::string error = run(script);
    if (script.find("test_throw") != std::string::npos) {
      EXPECT_EQ(error, "step 2: the step broke");
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  }
  if (old_tmp)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

TEST_F(ScenarioRunnerTest, SetsThePlatformAndPrintsWhatWasPlayed) {
  dir_.write("scenes/Radio.json", R"({"objects": [
    {"name": "Radio", "components": [{"type": "AudioSource", "clip": "click"}]}]})");
  // Replaces the fixture's list so that "Radio" can be used by its bare name. Arena has to be
  // repeated because the file is overwritten, not added to.
  dir_.write("scenes/build.json", R"({"scenes": ["Arena", "Radio"]})");
  const std::string error = run(R"({"scene": "Radio", "steps": [
    {"platform": "Android"},
    {"frames": 2},
    {"call": "Radio", "component": "AudioSource", "op": "Play"},
    {"print": "audio"},
    {"clear_audio": true},
    {"print": "audio"}]})");
  ASSERT_EQ(error, "");
  ASSERT_EQ(lines.size(), 2u);
  // After clear_audio the print still yields a line, with an empty array in it.
  EXPECT_EQ(lines[1]["audio"], Json::array());
  // `events` refers into `lines`, which the next run() refills, so the checks on it must come
  // before the last run below.
  const Json& events = lines[0]["audio"];
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["source"], "Radio");
  EXPECT_EQ(events[0]["clip"], "click");
  EXPECT_EQ(events[0]["kind"], "play");
  EXPECT_NE(run(R"({"steps": [{"platform": "Amiga"}]})").find("Desktop, Android or IOS"),
            std::string::npos);
}

// One row of the table below. A filled `error_part` decides the case and `printed` is then not
// looked at; with both empty, the row only requires the script to succeed.
struct SceneStepCase {
  const char* steps;       // the script's steps over the Arena
  const char* printed;     // the last printed line, or empty
  const char* error_part;  // empty: the script succeeds
};

TEST_F(ScenarioRunnerTest, SceneStepsSetRemoveDetachWaitAndPrint) {
  // Board's quarter turn about y carries Hidden's local offset (0, 0, 1) to (1, 0, 0), so its
  // world position is (1, 2, 3) + (1, 0, 0) = (2, 2, 3). The transform print gives world values,
  // and detaching must leave them unchanged.
  dir_.write("scenes/Arena.json", R"({"objects": [
    {"name": "Board", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "TestCounter"}],
     "children": [{"name": "Hidden", "active": false, "position": [0, 0, 1]}]}]})");
  // Some rows hold less obvious rules. Store changes the running value to 9 while the saved one
  // stays at the 5 that set_keys wrote. At time_scale 0 game time stands still, yet a wait must
  // still time out. A "dt" of 0 is fine for "frames", which counts frames, but not for "seconds",
  // which would never get to its end.
  const SceneStepCase cases[] = {
      {R"({"print": {"transform": "Board/Hidden"}})",
       R"({"position":[2.0,2.0,3.0],"rotation":[0.0,90.0,0.0],"transform":"Board/Hidden"})", ""},
      {R"({"detach": "Board/Hidden"}, {"print": {"transform": "Hidden"}})",
       R"({"position":[2.0,2.0,3.0],"rotation":[0.0,90.0,0.0],"transform":"Hidden"})", ""},
      {R"({"print": {"enabled": "Board", "component": "TestCounter"}})",
       R"({"component":"TestCounter","enabled":"Board","live":true,"value":true})", ""},
      {R"({"set": "Board", "component": "TestCounter", "name": "enabled", "value": false},
          {"print": {"enabled": "Board", "component": "TestCounter"}})",
       R"({"component":"TestCounter","enabled":"Board","live":false,"value":false})", ""},
      {R"({"set": "Board", "component": "TestCounter", "name": "hits", "value": 7},
          {"print": {"field": "Board", "component": "TestCounter", "name": "hits"}})",
       R"({"component":"TestCounter","field":"Board","name":"hits","value":7})", ""},
      {R"({"remove": "Board/Hidden"}, {"frames": 1}, {"print": {"active": "Board/Hidden"}})", "",
       "no object at path \"Board/Hidden\""},
      {R"({"call": "Board", "component": "TestCounter", "op": "AddLater"},
          {"wait_until": {"field": "Board", "component": "TestCounter", "name": "hits", "at_least": 1},
           "timeout": 1},
          {"print": "time"})",
       "", ""},
      {R"({"wait_until": {"active": "Board/Hidden", "equals": true}, "timeout": 0.1})", "",
       "wait_until timed out after 0.1 game seconds: active Board/Hidden is false"},
      {R"({"time_scale": 0}, {"wait_until": {"key": "Cash", "equals": 1}, "timeout": 0.1})", "",
       "timed out"},
      {R"({"set_keys": {"Cash": 5}}, {"call": "Board", "component": "TestCounter", "op": "Store", "arg": 9},
          {"print": {"saved": "Cash"}})",
       R"({"running":9,"saved":"Cash","value":5})", ""},
      {R"({"frames": 3, "dt": 0}, {"print": "time"})",
       R"({"frame":3,"real_time":0.0,"time":0.0,"time_scale":1.0})", ""},
      {R"({"set": "Board", "component": "TestCounter", "name": "hits", "value": "many"})", "",
       "TestCounter.hits: expected a whole number"},
      {R"({"set": "Board", "component": "TestCounter", "name": "misses", "value": 1})", "",
       "TestCounter has no field \"misses\""},
      {R"({"wait_until": {"key": "Cash"}, "timeout": 1})", "",
       "needs one of \"equals\" and \"at_least\""},
      {R"({"wait_until": {"key": "Cash", "equals": 1}, "timeout": -1})", "",
       "\"timeout\" must be a positive number"},
      {R"({"print": {"enabled": "Board", "component": "Camera"}})", "", "has no Camera component"},
      {R"({"seconds": 1, "dt": 0})", "", "\"dt\" of \"seconds\" must be above 0"},
      {R"({"touch": "Board", "finger": 0})", "", "a finger is a whole number from 1 to 9"},
      {R"({"touch": "Board/Hidden"})", "", "Board/Hidden"},
      {R"({"touch": "Board", "offset": [0, 20000]})", "", "\"offset\" is at most 10000"},
      {R"({"touch": "Board", "offset": [1]})", "", "\"offset\""},
      {R"({"touch": "Board", "offset": [0, 5], "reference": 1})", "",
       "\"reference\" must be true or false"},
  };
  for (const SceneStepCase& c : cases) {
    SCOPED_TRACE(c.steps);
    const std::string error = run(std::string(R"({"scene": "Arena", "steps": [)") + c.steps + "]}");
    if (*c.error_part) {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
      continue;
    }
    ASSERT_EQ(error, "");
    // Rows with no expected line may still print, as the AddLater wait does; their output is not
    // compared.
    if (*c.printed) {
      ASSERT_FALSE(lines.empty());
      // Only the last line is compared, but as a whole object, so an extra or missing member fails
      // the row. Member order does not matter.
      EXPECT_EQ(lines.back(), Json::parse(c.printed));
    }
  }
}

TEST_F(ScenarioRunnerTest, AWaitEndsOnTheFrameItsConditionHolds) {
  ASSERT_EQ(run(R"({"scene": "Arena", "steps": [
    {"call": "Board", "component": "TestCounter", "op": "AddLater"},
    {"wait_until": {"field": "Board", "component": "TestCounter", "name": "hits", "equals": 1},
     "timeout": 2},
    {"print": "time"}]})"),
            "");
  ASSERT_EQ(lines.size(), 1u);
  // The hit is due at 0.5 s, and the tolerance allows for about one 0.02 s frame. A wait that ran
  // through its whole timeout would show 2 instead.
  EXPECT_NEAR(lines[0]["time"].get<double>(), 0.5, 0.021);
}

// With "else": "continue" a wait says how it ended and the script goes on.
TEST_F(ScenarioRunnerTest, AWaitThatMayFailGoesOnAndSaysHowItEnded) {
  // The first wait gives up at 0.3 s while the hit is still pending. Its failure must not disturb
  // the queued call, so the second wait holds about 0.2 s later, at 0.5 s in all.
  ASSERT_EQ(run(R"({"scene": "Arena", "steps": [
    {"call": "Board", "component": "TestCounter", "op": "AddLater"},
    {"wait_until": {"field": "Board", "component": "TestCounter", "name": "hits", "equals": 5},
     "timeout": 0.3, "else": "continue"},
    {"wait_until": {"field": "Board", "component": "TestCounter", "name": "hits", "equals": 1},
     "timeout": 2, "else": "continue"},
    {"print": "time"}]})"),
            "");
  // With "continue" a wait prints a line whether it held or timed out, so the two waits and the
  // time print make three.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["wait_until"], "Board TestCounter.hits");
  EXPECT_EQ(lines[0]["held"], false);
  EXPECT_EQ(lines[0]["value"], 0);
  EXPECT_NEAR(lines[0]["time"].get<double>(), 0.3, 0.021);
  EXPECT_EQ(lines[1]["held"], true);
  EXPECT_EQ(lines[1]["value"], 1);
  EXPECT_NEAR(lines[2]["time"].get<double>(), 0.5, 0.021);
  // A word other than the two accepted ones is an error in the script; it is not quietly taken as
  // the default.
  EXPECT_NE(run(R"({"scene": "Arena", "steps": [{"wait_until": {"key": "Cash", "equals": 1},
    "timeout": 1, "else": "retry"}]})")
                .find("\"else\" of a wait must be \"continue\" or \"fail\""),
            std::string::npos);
}

}  // namespace
}  // namespace app
