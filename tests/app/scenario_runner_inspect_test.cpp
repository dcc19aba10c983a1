// The runner's steps and printed values for whole objects, copies of
// templates, the engine's services, the log's record and calls whose outcome
// is printed; and the list of every step it takes.

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "app/runner/scenario_runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/host/host_bridge.h"
#include "tests/app/run_and_read.h"
#include "tests/support/engine_fixture.h"

namespace app {
namespace {

using engine::Json;

// A component whose operations cover what a scripted call can meet: one that changes a field, one
// that throws, others that write to the log or call the host, and several with mixed arguments and
// results. Scripts reach it under its registered name, TestTally.
class Tally : public engine::Component {
 public:
  // Described as a field, while misses is described as state, so a printed object lists the two
  // under separate keys, "fields" and "state".
  int hits = 0;
  int misses = 0;  // run-time state
  void Hit(int n) { hits += n; }
  // An exception from an operation ends the script with its text as the error, or, when the call
  // has "print": true, becomes the "error" of the printed line while the script goes on.
  void Boom() { throw std::runtime_error("boom"); }
  void Note(std::string line) { engine::Log::info(line); }
  // The game's own log switch, as the ad facade turns it off.
  void Mute(bool off) { engine::Log::set_enabled(!off); }
  // One call into the host, recorded whether the host knows it or not.
  void Ask() {
    // The outcome of the call does not matter here, so a failure is swallowed; otherwise it would
    // end the script before the record could be printed.
    auto& host = engine().service<engine::HostBridge>();
    try {
      host.call(host.current_activity(), "ping", {}, engine::HostType::Void);
    } catch (const std::exception&) {
    }
  }
  // Operations with lists of their own and results.
  float Scale(float by, int times) {
    // Changes hits as well as returning a value, so a script can check both: 1.5 and 2 leave hits
    // at 2 and return 3.0.
    hits += times;
    return by * static_cast<float>(times);
  }
  // A script passes the object as a path, or as JSON null, which arrives here as a null pointer
  // and gives "none".
  std::string Describe(engine::GameObject* o, bool loud) {
    if (!o) return "none";
    std::string name = o->name();
    // The inner cast is needed because toupper is undefined for negative values, which a plain
    // char may hold.
    if (loud)
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name;
  }
  // Takes a component, which a script names by the path of its object; an object without a
  // TestTally is refused before the call. The result is printed as a path, or as null when there
  // is none.
  engine::GameObject* Owner(Tally* other) { return other ? &other->game_object() : nullptr; }
  // True on a fresh component, since 0 hits count as even.
  bool Even() const { return hits % 2 == 0; }
  static void describe(engine::ClassBuilder<Tally>& c) {
    // The names given here are what scripts and printed objects use; a renamed member needs no
    // change in the scripts as long as its string stays.
    c.field("hits", &Tally::hits).state("misses", &Tally::misses);
    // Hit must remain the first operation: the list test at the end of this file looks it up by
    // position 0. Parameter and result types are taken from the method signatures, which is how
    // "Scale takes float, int" comes about.
    c.op("Hit", &Tally::Hit).op("Boom", &Tally::Boom).op("Note", &Tally::Note);
    c.op("Mute", &Tally::Mute).op("Ask", &Tally::Ask);
    c.op("Scale", &Tally::Scale).op("Describe", &Tally::Describe).op("Owner", &Tally::Owner);
    c.op("Even", &Tally::Even);
  }
};
ENGINE_REGISTER_COMPONENT_AS(Tally, "TestTally");

// Writes a small project into a temporary folder, one scene called Yard and one template called
// Shot, and plays scripts over it. The files are written anew for every test.
class RunnerInspectTest : public ::testing::Test {
 protected:
  RunnerInspectTest() {
    engine::Log::set_echo(false);
    dir_.write("scenes/build.json", R"({"scenes": ["Yard"]})");
    // Board stands at [1, 2, 3] and away from the origin on purpose for the arithmetic below: its
    // child Hidden has the local position [0, 0, 1]. Smoke is a looping particle system that plays
    // from the start, and Walker has an animator whose one state is Idle.
    dir_.write("scenes/Yard.json", R"({"objects": [
      {"name": "Board", "tag": "Boards", "layer": 3, "position": [1, 2, 3],
       "components": [{"type": "TestTally"}],
       "children": [
        {"name": "Hidden", "active": false, "position": [0, 0, 1]},
        {"name": "Smoke", "components": [{"type": "ParticleSystem",
          "main": {"loop": true, "startLifetime": 5, "maxParticles": 100, "playOnAwake": true},
          "emission": {"enabled": true, "rateOverTime": 50}}]}]},
      {"name": "Walker", "components": [{"type": "Animator", "controller": {
        "parameters": [{"name": "Forward", "type": "float"}, {"name": "Death", "type": "trigger"}],
        "states": [{"name": "Idle", "length": 1, "loop": true}]}}]}]})");
    // The template carries a TestTally too, so copies of it can stand as component arguments, as
    // the Twin objects do.
    dir_.write("templates/Shot.json", R"({"name": "Shot", "components": [{"type": "TestTally"}]})");
  }
  // Turns the log itself on again as well as its echo: a script that ends between its two Mute
  // calls would leave it off for the tests after it.
  ~RunnerInspectTest() override {
    engine::Log::set_enabled(true);
    engine::Log::set_echo(true);
  }
  // Takes the steps without their brackets and returns the script's error, empty on success. Every
  // call uses a fresh runner that loads Yard again, so changes made by one script are gone in the
  // next.
  std::string run(const std::string& steps) {
    return testing::run_and_read({dir_.path(), std::nullopt},
                                 Json::parse(R"({"scene": "Yard", "steps": [)" + steps + "]}"),
                                 lines);
  }

  engine::testing::TempDir dir_;
  std::vector<Json> lines;
};

// One script with what it should give: either a part of its error, or values in the last line it
// printed. When an error is expected the printed lines are not looked at.
struct InspectCase {
  const char* steps;
  // Keys left out here are not compared, so a case can name the one value it is about. A key that
  // is named must match whole, nested lists and objects included.
  const char* printed;     // keys the last printed line must hold, or empty
  const char* error_part;  // empty: the script succeeds
};

// Placing works in world space unless "local" is true. Under Board at [1, 2, 3], the local
// position [0, 0, 2] gives the world position [1, 2, 5], and the world position [5, 5, 5] gives
// the local one [4, 3, 2]. A coordinate of 1e39 is refused although it is valid JSON, being beyond
// the largest float, about 3.4e38.
TEST_F(RunnerInspectTest, StepsAndPrintedValuesOverTheYard) {
  // Scene order decides the order of "newest": B, made second but under Board, is listed before
  // the root objects A and C. Objects may share a name, so the count of A can be 2, and a path
  // picks the second of two namesakes with "#2", as in "Twin#2".
  const InspectCase cases[] = {
      // The whole object, as a scene file would write it.
      {R"({"print": {"object": "Board"}})",
       R"({"object": "Board", "active": true, "active_in_hierarchy": true, "tag": "Boards",
           "layer": 3, "position": [1.0, 2.0, 3.0], "scale": [1.0, 1.0, 1.0],
           "children": ["Hidden", "Smoke"],
           "components": [{"type": "TestTally", "enabled": true, "fields": {"hits": 0},
                           "state": {"misses": 0}}]})",
       ""},
      {R"({"deactivate": "Board"}, {"print": {"object": "Board/Smoke"}})",
       R"({"active": true, "active_in_hierarchy": false})", ""},
      {R"({"activate": "Board/Hidden"}, {"print": {"active": "Board/Hidden"}})",
       R"({"value": true})", ""},
      {R"({"place": "Board/Hidden", "position": [0, 0, 2], "rotation": [0, 90, 0], "local": true},
          {"print": {"transform": "Board/Hidden"}})",
       R"({"position": [1.0, 2.0, 5.0], "rotation": [0.0, 90.0, 0.0]})", ""},
      {R"({"place": "Board/Hidden", "position": [5, 5, 5]}, {"print": {"object": "Board/Hidden"}})",
       R"({"position": [5.0, 5.0, 5.0], "local_position": [4.0, 3.0, 2.0]})", ""},
      {R"({"place": "Board"})", "", "\"place\" needs a \"position\" or a \"rotation\""},
      {R"({"place": "Board", "position": [0, "up", 0]})", "", "\"position\" must be a number"},
      {R"({"place": "Board", "rotation": [0, 1e39, 0]})", "", "\"rotation\" must be a number"},
      {R"({"place": "Board", "position": [0, 0, 0], "local": 1})", "",
       "\"local\" must be true or false"},
      // Copies of templates, counted by name and by template.
      {R"({"spawn": "Shot", "parent": "Board", "name": "Shot1", "position": [0, 9, 0]},
          {"print": {"transform": "Board/Shot1"}})",
       R"({"position": [0.0, 9.0, 0.0]})", ""},
      {R"({"spawn": "Shot", "name": "A"}, {"spawn": "Shot", "name": "B"},
          {"spawn": "Shot", "name": "A"}, {"print": {"count": "A"}})",
       R"({"count": "A", "value": 2})", ""},
      // The newest are the last in scene order: at the root, the last made.
      {R"({"spawn": "Shot", "name": "A"}, {"spawn": "Shot", "parent": "Board", "name": "B"},
          {"spawn": "Shot", "name": "C"}, {"print": {"copies": "Shot"}})",
       R"({"copies": "Shot", "value": 3, "newest": ["Board/B", "A", "C"]})", ""},
      {R"({"spawn": "Shot", "name": "A"}, {"remove": "A"}, {"print": {"copies": "Shot"}})",
       R"({"value": 0, "newest": []})", ""},
      {R"({"spawn": "Nope"})", "", "Nope"},
      {R"({"spawn": "Shot", "name": "a/b"})", "", "\"name\" must be a name without \"/\""},
      {R"({"spawn": "Shot", "parent": "Nobody"})", "", "no object at path \"Nobody\""},
      {R"({"print": {"copies": "Nope"}})", "", "Nope"},
      {R"({"print": {"exists": "Nobody"}})", R"({"exists": "Nobody", "value": false})", ""},
      {R"({"remove": "Board/Hidden"}, {"print": {"exists": "Board/Hidden"}})",
       R"({"value": false})", ""},
      {R"({"print": {"exists": "Board/Hidden"}})", R"({"value": true})", ""},
      {R"({"print": {"count": 5}})", "", "\"count\" must be an object name"},
      {R"({"remove": "Board/Hidden"},
          {"wait_until": {"exists": "Board/Hidden", "equals": false}, "timeout": 1},
          {"print": {"exists": "Board/Hidden"}})",
       R"({"value": false})", ""},
      // The engine's parts.
      {R"({"print": {"animator": "Walker"}})",
       R"({"state": "Idle", "speed": 1.0, "parameters": {"Forward": 0.0, "Death": false}})", ""},
      {R"({"print": {"animator": "Board"}})", "", "object \"Board\" has no Animator component"},
      {R"({"frames": 10}, {"print": {"particles": "Board/Smoke"}})",
       R"({"playing": true, "stopped": false})", ""},
      {R"({"print": {"particles": "Walker"}})", "", "has no ParticleSystem component"},
      {R"({"print": "fade"})", R"({"fade": 0.0})", ""},
      {R"({"print": "app"})", R"({"app": {"target_frame_rate": -1, "sleep_timeout": -2}})", ""},
      // Calls whose outcome is printed go on after a failure.
      {R"({"call": "Board", "component": "TestTally", "op": "Hit", "arg": 2, "print": true})",
       R"({"call": "Board", "op": "Hit", "done": true})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Fly", "print": true},
          {"call": "Board", "component": "TestTally", "op": "Boom", "print": true},
          {"print": {"field": "Board", "component": "TestTally", "name": "hits"}})",
       R"({"value": 0})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Boom", "print": true})",
       R"({"error": "boom"})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Fly", "print": true})",
       R"({"error": "TestTally has no operation \"Fly\""})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Hit", "print": 1})", "",
       "\"print\" of a call must be true or false"},
      {R"({"call": "Board", "component": "TestTally", "op": "Boom"})", "", "boom"},
      // Argument lists, checked against what the operation takes, and results.
      {R"({"call": "Board", "component": "TestTally", "op": "Scale", "args": [1.5, 2], "print": true},
          {"print": {"field": "Board", "component": "TestTally", "name": "hits"}})",
       R"({"value": 2})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Scale", "args": [1.5, 2], "print": true})",
       R"({"done": true, "returned": 3.0})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Scale", "args": [1.5]})", "",
       "Scale takes float, int: 1 given"},
      {R"({"call": "Board", "component": "TestTally", "op": "Scale", "arg": 1.5})", "",
       "Scale takes float, int: 1 given"},
      {R"({"call": "Board", "component": "TestTally", "op": "Scale", "args": [1.5, "x"], "print": true})",
       R"({"error": "Scale takes float, int: argument 2 is string"})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Hit", "args": [2], "arg": 2})", "",
       "a call takes \"arg\" or \"args\", not both"},
      {R"({"call": "Board", "component": "TestTally", "op": "Hit", "args": 2})", "",
       "\"args\" must be a list"},
      {R"({"call": "Board", "component": "TestTally", "op": "Describe", "args": ["Board/Hidden", true], "print": true})",
       R"({"returned": "HIDDEN"})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Describe", "args": [null, false], "print": true})",
       R"({"returned": "none"})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Describe", "args": ["Nobody", false]})",
       "", "no object at path \"Nobody\""},
      {R"({"spawn": "Shot", "name": "Twin"}, {"spawn": "Shot", "name": "Twin"},
          {"call": "Board", "component": "TestTally", "op": "Owner", "args": ["Twin#2"], "print": true})",
       R"({"returned": "Twin#2"})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Owner", "args": [null], "print": true})",
       R"({"done": true, "returned": null})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Owner", "args": ["Walker"]})", "",
       "argument 1: object \"Walker\" has no TestTally component"},
      {R"({"call": "Board", "component": "TestTally", "op": "Even", "print": true})",
       R"({"returned": true})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Hit", "arg": 1, "print": true})",
       R"({"done": true, "returned": null})", ""},
      // Static operations, by class.
      {R"({"call": {"static": "AdvertisingSystem"}, "op": "ADShowReward", "args": ["Reward"]},
          {"print": "host"})",
       R"({"host": [{"target": "activity", "method": "ADShowReward", "args": ["\"Reward\""]}]})",
       ""},
      {R"({"call": {"static": "CAWrapper"}, "op": "hasInterstitialForScene", "args": [7], "print": true})",
       R"({"call": {"static": "CAWrapper"}, "op": "hasInterstitialForScene", "returned": true})",
       ""},
      {R"({"call": {"static": "AdEmpty"}, "op": "ADShowBanner_Static", "print": true})",
       R"({"done": true})", ""},
      {R"({"call": {"static": "Nobody"}, "op": "Fly"})", "",
       "Nobody has no static operation \"Fly\""},
      {R"({"call": {"static": "CAWrapper"}, "op": "Fly", "print": true})",
       R"({"error": "CAWrapper has no static operation \"Fly\""})", ""},
      {R"({"call": {"static": "AdvertisingSystem"}, "component": "X", "op": "ADShowBanner"})", "",
       "a static call names its class, not a component"},
      {R"({"call": {"class": "AdvertisingSystem"}, "op": "ADShowBanner"})", "",
       "a static call is {\"static\": \"Class\"}"},
      // Loads expected to fail.
      {R"({"load": "Nowhere", "expect_error": true}, {"print": "scene"})", R"({"scene": "Yard"})",
       ""},
      {R"({"load": "Nowhere", "expect_error": true})",
       R"j({"load": "Nowhere", "error": "unknown scene \"Nowhere\" (not in the build list)"})j",
       ""},
      {R"({"load": "Yard", "expect_error": true})", "",
       "scene \"Yard\" loaded although an error was expected"},
      {R"({"load": "Yard", "expect_error": "yes"})", "", "\"expect_error\" must be true or false"},
      // The log since the last print, lines kept off the console marked.
      {R"({"clear_log": true},
          {"call": "Board", "component": "TestTally", "op": "Note", "arg": "shown"},
          {"call": "Board", "component": "TestTally", "op": "Mute", "arg": true},
          {"call": "Board", "component": "TestTally", "op": "Note", "arg": "kept"},
          {"call": "Board", "component": "TestTally", "op": "Mute", "arg": false},
          {"print": "log"})",
       R"({"log": [{"text": "shown", "hidden": false}, {"text": "kept", "hidden": true}]})", ""},
      {R"({"call": "Board", "component": "TestTally", "op": "Note", "arg": "once"},
          {"print": "log"}, {"print": "log"})",
       R"({"log": []})", ""},
      // The host calls' record.
      {R"({"call": "Board", "component": "TestTally", "op": "Ask"}, {"clear_host": true},
          {"print": "host"})",
       R"({"host": []})", ""},
      {R"({"clear_host": true, "dt": 1})", "", "unknown key \"dt\" in a \"clear_host\" step"},
      {R"({"spawn": "Shot", "colour": "red"})", "", "unknown key \"colour\" in a \"spawn\" step"},
  };
  // Failures come in two kinds among the rows. A malformed step, such as an unknown key or a
  // "print" that is no boolean, stops the script even for a printed call; a failure of the call
  // itself, such as an unknown operation, a wrong argument type or an exception, goes into the
  // printed line if "print" is true.
  for (const InspectCase& c : cases) {
    // Adds the script to any failure message, as the rows have no names of their own.
    SCOPED_TRACE(c.steps);
    const std::string error = run(c.steps);
    // Matches a part of the message, then skips the value checks, which need a script that ran to
    // its end.
    if (*c.error_part) {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
      continue;
    }
    // Stops the whole test at the first script that fails unexpectedly, since its lines could not
    // be judged.
    ASSERT_EQ(error, "");
    if (!*c.printed) continue;
    // Calling back() on an empty vector is undefined, so a script that printed nothing has to fail
    // here.
    ASSERT_FALSE(lines.empty());
    // Walks the expected keys, not the printed ones, which is what lets a printed line hold more
    // than the row names.
    const Json expected = Json::parse(c.printed);
    for (auto it = expected.begin(); it != expected.end(); ++it)
      EXPECT_EQ(lines.back()[it.key()], *it) << it.key() << " in " << lines.back().dump();
  }
}

// The counterpart of the clear_host row above: without the clearing step, the call made by Ask is
// still in the record when it is printed.
TEST_F(RunnerInspectTest, AHostCallIsRecordedUntilCleared) {
  ASSERT_EQ(run(R"({"call": "Board", "component": "TestTally", "op": "Ask"}, {"print": "host"})"),
            "");
  ASSERT_EQ(lines.size(), 1u);
  // Checks the number of calls and not their content, so it holds whether the host knew the method
  // or not.
  EXPECT_EQ(lines[0]["host"].size(), 1u);
}

// Smoke emits 50 particles a second that live 5 seconds, with at most 100 at once. The cap is
// reached after 2 seconds and nothing dies before 5, so the count must still be rising over these
// few frames.
TEST_F(RunnerInspectTest, ParticlesGrowWhilePlaying) {
  ASSERT_EQ(run(R"({"frames": 5}, {"print": {"particles": "Board/Smoke"}},
                   {"frames": 20}, {"print": {"particles": "Board/Smoke"}})"),
            "");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GT(lines[0]["count"].get<int>(), 0);
  // Strictly greater: a system that was frozen between the two prints would show equal counts.
  EXPECT_GT(lines[1]["count"].get<int>(), lines[0]["count"].get<int>());
}

// A store folder given on purpose is used and kept; without one the run's
// own temporary folder leaves the player's store alone.
TEST_F(RunnerInspectTest, AGivenDataFolderIsPlayedOnAndKept) {
  // Made outside the loop so that both rounds share the folder while each has a runner of its own.
  engine::testing::TempDir data;
  // The first round stores Cash and the second reads it back. The runners are separate, so the 70
  // can have come through the folder alone.
  for (int round = 0; round < 2; ++round) {
    std::ostringstream out;
    ScenarioRunner runner({dir_.path(), std::nullopt, data.path()}, out);
    const std::string steps =
        round == 0 ? R"([{"set_keys": {"Cash": 70}}])" : R"([{"print": {"key": "Cash"}}])";
    ASSERT_EQ(runner.run(Json::parse(R"({"scene": "Yard", "steps": )" + steps + "}")), "");
    // The first round prints nothing, so there is no JSON to read; the second prints exactly one
    // line, which is why the whole output can be parsed at once.
    if (round == 1) {
      EXPECT_EQ(Json::parse(out.str())["value"], 70);
    }
  }
  // Both runners are destroyed by now, so this shows that neither removed a folder it was given.
  // The TempDir is still in scope and has not cleaned up yet.
  EXPECT_TRUE(std::filesystem::exists(data.path()));
}

// The list names every kind the runner takes, with the keys it checks, so
// that the list and the runner cannot disagree.
TEST(RunnerListTest, ListsEveryStepAndPrintedValueWithItsKeys) {
  // The list is a static function and needs no runner, scene or engine: it writes one JSON object
  // a line.
  std::ostringstream out;
  ScenarioRunner::list(out);
  std::map<std::string, Json> steps, prints, statics, components;
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) {
    // The key a line holds tells its kind: "static" and "component" lines carry operations under
    // "ops", while "step" and "print" lines carry their allowed keys under "keys". The conditional
    // in the last branch picks an entry in one of two maps, and the assignment after it fills that
    // entry.
    const Json j = Json::parse(l);
    if (j.contains("static"))
      statics[j["static"].get<std::string>()] = j["ops"];
    else if (j.contains("component"))
      components[j["component"].get<std::string>()] = j["ops"];
    else
      (j.contains("step") ? steps[j["step"].get<std::string>()]
                          : prints[j["print"].get<std::string>()]) = j["keys"];
  }
  // The comparison is exact, order included, so a new key for a step has to be added here in its
  // place; the expected lists are alphabetical.
  EXPECT_EQ(steps.at("spawn"), Json::parse(R"(["name", "parent", "position", "rotation"])"));
  EXPECT_EQ(steps.at("call"), Json::parse(R"(["arg", "args", "component", "op", "print"])"));
  // Operations by class, with their parameters and result.
  EXPECT_EQ(components.at("TestTally")[0],
            Json::parse(R"({"op": "Hit", "args": ["int"], "returns": null})"));
  // Looked up first because at() would throw on a missing class and end the test with a less
  // telling message.
  ASSERT_TRUE(statics.count("AdvertisingSystem"));
  // The operations are found by position, so a new one described ahead of ADShowReward, or of
  // showInterstitial below, shifts these indexes.
  EXPECT_EQ(statics.at("AdvertisingSystem")[2],
            Json::parse(R"({"op": "ADShowReward", "args": ["string"], "returns": null})"));
  ASSERT_TRUE(statics.count("CAWrapper"));
  EXPECT_EQ(statics.at("CAWrapper")[1],
            Json::parse(R"({"op": "showInterstitial", "args": ["int"], "returns": "bool"})"));
  // An empty list, not null: the step takes no keys beyond its own, and they are checked.
  EXPECT_EQ(steps.at("print"), Json::array());
  EXPECT_EQ(prints.at("field"), Json::parse(R"(["component", "name"])"));
  // For these kinds, and the printed ones after them, presence is enough; their keys are covered
  // by the loop at the end.
  for (const char* kind : {"activate", "deactivate", "place", "load", "clear_log", "clear_host",
                           "clear_audio", "wait_until", "host"})
    EXPECT_TRUE(steps.count(kind)) << kind;
  for (const char* kind : {"object", "exists", "count", "copies", "animator", "particles", "fade",
                           "app", "log", "pressable"})
    EXPECT_TRUE(prints.count(kind)) << kind;
  // Every kind the runner itself registers has its keys checked.
  for (const auto* kinds : {&steps, &prints})
    for (const auto& [name, keys] : *kinds) {
      // Kinds whose names start with "test_" are exempt and may have null in place of a key list.
      if (name.rfind("test_", 0) != 0) {
        // Null would mean a kind without a key list. An empty list passes, as it does for "print".
        EXPECT_FALSE(keys.is_null()) << name;
      }
    }
}

}  // namespace
}  // namespace app
