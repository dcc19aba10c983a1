// The order of callbacks, activation rules and safe references.

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/engine.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/time/routine.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// One journal serves every Recorder, since those made from scene text cannot be handed a vector of
// the test's own. It outlives each test, so the fixture's constructor empties it.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Writes every callback it gets, with its label, to the journal.
class Recorder : public Component {
 public:
  // Empty until a scene or a test sets it; callbacks that come earlier are journalled with nothing
  // before the dot, as ".created".
  std::string label;
  void note(const std::string& what) { journal().push_back(label + "." + what); }
  void on_created() override { note("created"); }
  void on_enabled() override { note("enabled"); }
  void on_disabled() override { note("disabled"); }
  void on_start() override { note("start"); }
  void on_update() override { note("update"); }
  void on_fixed_update() override { note("fixed"); }
  void on_late_update() override { note("late"); }
  void on_removed() override { note("removed"); }
  void Ping() { note("ping"); }
  // These names are the outside interface: "label" is the key in scene text, and "Ping" is what
  // send_message and invoke look up.
  static void describe(ClassBuilder<Recorder>& c) {
    c.field("label", &Recorder::label);
    c.op("Ping", &Recorder::Ping);
  }
};
ENGINE_REGISTER_COMPONENT(Recorder);

// Operation names that agree in their first eight bytes.
class LongNames : public Component {
 public:
  void A() {}
  void B() {}
  static void describe(ClassBuilder<LongNames>& c) {
    // Besides the two that differ only in their tenth byte, "PingAfte" is exactly eight bytes long
    // and "Ping" and "Abc" are shorter, so names that overrun, fill and fall short of an
    // eight-byte prefix all occur.
    c.op("PingAfterA", &LongNames::A);
    c.op("PingAfterB", &LongNames::B);
    c.op("PingAfte", &LongNames::A);
    c.op("Ping", &LongNames::B);
    c.op("Abc", &LongNames::A);
  }
};
ENGINE_REGISTER_COMPONENT_AS(LongNames, "TestLongNames");

TEST(OperationLookupTest, NamesAreFoundWholeWhateverTheyShare) {
  const ComponentClass* cls = Registry::instance().find("TestLongNames");
  ASSERT_NE(cls, nullptr);
  for (const char* name : {"PingAfterA", "PingAfterB", "PingAfte", "Ping", "Abc"}) {
    const Operation* op = cls->find_operation(name);
    ASSERT_NE(op, nullptr) << name;
    EXPECT_EQ(op->name, name);
  }
  // Near misses: another last letter, a letter too many or too few, the empty name, and a small
  // first letter, since case counts.
  for (const char* name : {"PingAfterC", "PingAfterAB", "PingAft", "PingAfteX", "Pong", "Pin",
                           "Abd", "Aac", "", "pingAfterA"})
    EXPECT_EQ(cls->find_operation(name), nullptr) << name;
}

class LifecycleTest : public testing::EngineTest {
 protected:
  LifecycleTest() { journal().clear(); }
};

TEST_F(LifecycleTest, SceneLoadCreatesAllThenEnablesThenStartsInFileOrder) {
  write_scene("S", R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "a1"},
                                 {"type": "Recorder", "label": "a2"}]},
    {"name": "B", "components": [{"type": "Recorder", "label": "b"}],
     "children": [{"name": "C", "components": [{"type": "Recorder", "label": "c"}]}]}]})");
  ASSERT_EQ(engine().load_scene_now("S"), "");
  engine().step(0.02f);
  // The whole journal is compared, so a second fixed step or a repeated callback would fail as
  // well. Each phase passes over all four recorders before the next begins, and C follows its
  // parent B.
  const std::vector<std::string> expected = {
      "a1.created", "a2.created", "b.created", "c.created",  // every created before any enabled
      "a1.enabled", "a2.enabled", "b.enabled", "c.enabled",  //
      "a1.start",   "a2.start",   "b.start",   "c.start",    // before the first fixed step
      "a1.fixed",   "a2.fixed",   "b.fixed",   "c.fixed",    //
      "a1.update",  "a2.update",  "b.update",  "c.update",   //
      "a1.late",    "a2.late",    "b.late",    "c.late"};
  EXPECT_EQ(journal(), expected);
}

TEST_F(LifecycleTest, DeactivationDisablesAndStopsRoutinesAndReactivationOnlyEnables) {
  GameObject& parent = engine().create_object("P");
  GameObject& child = engine().create_object("C", &parent);
  auto* r = child.add_component<Recorder>();
  r->label = "c";
  int steps = 0;
  // The lambda captures nothing and takes the counter as a parameter. A coroutine keeps its
  // parameters in its own frame, but captures live in the lambda object, a temporary that is gone
  // by the time the routine resumes.
  r->start_routine([](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await next_frame();
    }
  }(steps));
  engine().step(0.02f);
  journal().clear();
  const int steps_before = steps;

  // Switching off the parent turns the child off through the hierarchy, while the child's own flag
  // stays true; that is why switching the parent on again is enough to bring it back.
  parent.set_active(false);
  EXPECT_FALSE(child.active_in_hierarchy());
  EXPECT_TRUE(child.active_self());
  engine().run_frames(3, 0.02f);
  EXPECT_EQ(steps, steps_before);  // the routine is gone
  parent.set_active(true);
  engine().step(0.02f);
  // There is no second "c.start": a component starts once, however often it is enabled again. The
  // three inactive frames leave no entries either.
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"c.disabled", "c.enabled", "c.fixed", "c.update", "c.late"}));
}

TEST_F(LifecycleTest, RemovalAtFrameEndTakesChildrenAndGivesLastCallbacks) {
  GameObject& root = engine().create_object("Root");
  GameObject& kid = engine().create_object("Kid", &root);
  root.add_component<Recorder>()->label = "r";
  kid.add_component<Recorder>()->label = "k";
  engine().step(0.02f);
  journal().clear();
  Ref<GameObject> root_ref(root), kid_ref(kid);
  engine().destroy(root);
  EXPECT_TRUE(root_ref);  // still there until the frame ends
  engine().step(0.02f);
  EXPECT_FALSE(root_ref);
  EXPECT_FALSE(kid_ref);
  // Only the last four entries are compared, since the frame's ordinary callbacks come first. The
  // whole subtree is disabled, parent first, before any of it gets its removal callback.
  const std::vector<std::string> tail(journal().end() - 4, journal().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"r.disabled", "k.disabled", "r.removed", "k.removed"}));
}

// Roots keep scene order through removals and moves, and objects removed
// earlier in an unload are gone for those removed later, while the rest
// are still found (by name, path and type).
TEST_F(LifecycleTest, RootsKeepTheirOrderThroughRemovalsAndUnloads) {
  struct Looker : Component {
    // Points to the test's local vector. It must be set before the unload, and the Looker is gone
    // with the old scene before that vector is.
    std::vector<std::string>* seen = nullptr;
    void on_removed() override {
      // Asks for a root removed earlier, for its own and for one removed later. Each answer
      // carries two signs, first for the find by name and then for the one by path, so "R8++"
      // means found both ways.
      for (const char* name : {"R0", "R2", "R8"})
        seen->push_back(std::string(name) + (engine().find(name) ? "+" : "-") +
                        (engine().find_by_path(name) ? "+" : "-"));
    }
  };
  write_scene("Next", R"({"objects": [{"name": "N"}]})");
  make_engine();
  std::vector<std::string> seen;
  std::vector<GameObject*> roots;
  for (int i = 0; i < 10; ++i) roots.push_back(&engine().create_object("R" + std::to_string(i)));
  auto names = [&] {
    std::string out;
    for (GameObject* r : engine().roots()) out += r->name() + " ";
    return out;
  };
  // The gaps include two neighbours, 3 and 4, and the last root, so closing them up is tried in
  // the middle and at the end.
  for (int i : {1, 3, 4, 9}) engine().destroy(*roots[i]);
  engine().step(0.02f);
  EXPECT_EQ(names(), "R0 R2 R5 R6 R7 R8 ");
  roots[5]->set_parent(roots[6]);
  roots[5]->set_parent(nullptr);  // back at the scene root, last
  EXPECT_EQ(names(), "R0 R2 R6 R7 R8 R5 ");
  EXPECT_EQ(engine().find_by_path("R6")->name(), "R6");
  // Asked while there is no Recorder, so that an empty answer kept from here would show up in the
  // next ask.
  EXPECT_EQ(engine().find_object_of_type<Recorder>(), nullptr);
  roots[8]->add_component<Recorder>()->label = "eight";
  EXPECT_EQ(engine().find_object_of_type<Recorder>()->label, "eight");

  roots[2]->add_component<Looker>()->seen = &seen;
  ASSERT_EQ(engine().load_scene_now("Next"), "");
  // R0 went before R2, R8 goes after it; R2, on its way out, is no longer
  // found either.
  EXPECT_EQ(seen, (std::vector<std::string>{"R0--", "R2--", "R8++"}));
  EXPECT_EQ(names(), "N ");
}

TEST_F(LifecycleTest, DelayedRemovalUsesScaledTime) {
  GameObject& o = engine().create_object("Bullet");
  Ref<GameObject> ref(o);
  engine().destroy(o, 1.0f);
  // With time standing still, 100 frames take nothing off the delay.
  engine().clock().set_time_scale(0);
  engine().run_frames(100, 0.02f);
  EXPECT_TRUE(ref);
  engine().clock().set_time_scale(1);
  // 49 frames of 0.02 s make 0.98 s, just short of the second. The two frames after them reach
  // 1.02 s, which leaves room for rounding in the sum.
  engine().run_frames(49, 0.02f);
  EXPECT_TRUE(ref);
  engine().run_frames(2, 0.02f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ReferencesToARemovedObjectReadEmpty) {
  GameObject& enemy = engine().create_object("Enemy");
  auto* rec = enemy.add_component<Recorder>();
  // Three others hold on to the enemy (object, component and transform owner).
  Ref<GameObject> by_player(enemy), by_camera(enemy);
  Ref<Recorder> by_mission(rec);
  engine().destroy(enemy);
  engine().step(0.02f);
  // A new object may reuse the slot; the old references must not see it.
  GameObject& other = engine().create_object("Other");
  other.add_component<Recorder>();
  // A reference that knew only its slot could now lead to "Other". Both ways of asking, the truth
  // test and get(), must come out empty.
  EXPECT_FALSE(by_player);
  EXPECT_EQ(by_camera.get(), nullptr);
  EXPECT_FALSE(by_mission);
  EXPECT_EQ(by_mission.get(), nullptr);
}

TEST_F(LifecycleTest, ComponentsAddedDuringAWalkRunFromTheNextFrame) {
  struct Spawner : Component {
    bool spawned = false;
    void on_update() override {
      // Spawns once only, so that the second frame's journal is free of another object's
      // callbacks.
      if (spawned) return;
      spawned = true;
      GameObject& o = engine().create_object("Spawned");
      o.add_component<Recorder>()->label = "s";
    }
  };
  engine().create_object("S").add_component<Spawner>();
  engine().step(0.02f);
  // Created and enabled run inside add_component, before the label is assigned, hence the bare
  // dots. The walk under way does not take in the newcomer, so it gets no update in this frame;
  // its start comes in the next.
  EXPECT_EQ(journal(), (std::vector<std::string>{".created", ".enabled"}));
  journal().clear();
  engine().step(0.02f);
  EXPECT_EQ(journal(), (std::vector<std::string>{"s.start", "s.fixed", "s.update", "s.late"}));
}

TEST_F(LifecycleTest, HierarchyQueriesAndPaths) {
  write_scene("H", R"({"objects": [
    {"name": "Canvas", "children": [
      {"name": "Panel", "active": false, "children": [
        {"name": "Button", "components": [{"type": "Recorder", "label": "deep"}]}]},
      {"name": "Text", "components": [{"type": "Recorder", "label": "text"}]}]}]})");
  ASSERT_EQ(engine().load_scene_now("H"), "");
  GameObject* canvas = engine().find_by_path("Canvas");
  ASSERT_NE(canvas, nullptr);
  // A full path reaches objects under an inactive parent, unlike the find by name below.
  GameObject* button = engine().find_by_path("Canvas/Panel/Button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->path(), "Canvas/Panel/Button");
  EXPECT_EQ(canvas->child(1)->name(), "Text");
  EXPECT_EQ(engine().find("Button"), nullptr);  // inactive objects are not found by name
  EXPECT_EQ(canvas->get_component_in_children<Recorder>()->label, "text");
  // Passing true takes in inactive objects. The search goes down into Panel before it moves on to
  // Text, so "deep" now comes first.
  EXPECT_EQ(canvas->get_component_in_children<Recorder>(true)->label, "deep");
  EXPECT_EQ(canvas->get_components_in_children<Recorder>(true).size(), 2u);
  // Either nothing has been journalled or Text came first; "deep" in front would mean that a
  // component under an inactive object had been woken by the load.
  EXPECT_TRUE(journal().empty() || journal().front() == "text.created");
  button->detach_from_parent();
  EXPECT_EQ(button->parent(), nullptr);
  EXPECT_TRUE(button->active_in_hierarchy());  // free of its inactive parent
}

// Objects that share a name among their siblings are told apart by "#n",
// and each one's unique path finds it again.
TEST_F(LifecycleTest, PathsNameTheNthObjectOfAName) {
  write_scene("Twins", R"({"objects": [
    {"name": "Convoy", "children": [
      {"name": "Car", "tag": "first"}, {"name": "Jeep"}, {"name": "Car", "tag": "second",
       "children": [{"name": "Gun"}]},
      {"name": "Odd#2", "tag": "literal"}, {"name": "Odd"}]},
    {"name": "Convoy", "tag": "second convoy", "children": [{"name": "Car", "tag": "third"}]}]})");
  ASSERT_EQ(engine().load_scene_now("Twins"), "");
  struct Case {
    const char* path;
    const char* tag;  // null: nothing there
  };
  // Counting starts at 1, so no suffix and "#1" mean the same object, and "#0", a bare "#" or a
  // letter finds nothing. The twenty-digit number does not fit in 64 bits and must fail instead of
  // wrapping round to some valid index. "Odd#2" is the real name of one object and finds it,
  // although there is only one plain "Odd".
  const Case cases[] = {
      {"Convoy/Car", "first"},          {"Convoy/Car#1", "first"},
      {"Convoy/Car#2", "second"},       {"Convoy/Car#3", nullptr},
      {"Convoy/Car#0", nullptr},        {"Convoy/Car#", nullptr},
      {"Convoy/Car#x", nullptr},        {"Convoy/Car#99999999999999999999", nullptr},
      {"Convoy/Odd#2", "literal"},      {"Convoy#2", "second convoy"},
      {"Convoy#2/Car", "third"},        {"Convoy#3", nullptr},
      {"Convoy/Car#2/Gun", "Untagged"}, {"Convoy/Car#1/Gun", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    GameObject* o = engine().find_by_path(c.path);
    if (!c.tag) {
      EXPECT_EQ(o, nullptr);
      continue;
    }
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tag(), c.tag);
    // The round trip must give the same object, not merely one with an equal name or tag.
    EXPECT_EQ(engine().find_by_path(o->unique_path()), o) << o->unique_path();
  }
  EXPECT_EQ(engine().find_by_path("Convoy/Car#2/Gun")->unique_path(), "Convoy/Car#2/Gun");
  EXPECT_EQ(engine().find_by_path("Convoy#2/Car")->unique_path(), "Convoy#2/Car");
  // A suffix appears only where the plain path would lead elsewhere: the first Car needs none,
  // although it has a twin.
  EXPECT_EQ(engine().find_by_path("Convoy/Car")->unique_path(), "Convoy/Car");
}

TEST_F(LifecycleTest, CopiesOfTemplatesAndObjectsKeepFieldsAndInnerReferences) {
  struct Holder : Component {
    Ref<GameObject> target;
    static void describe(ClassBuilder<Holder>& c) { c.field("target", &Holder::target); }
  };
  // Holder is local to this test, so it is registered by hand. The static makes that happen once
  // per process, also when the test is run repeatedly.
  static const bool registered = Registry::instance().add<Holder>("TestHolder");
  (void)registered;
  // The target's path starts at the template's own root, "Turret", so it can be resolved within
  // each copy wherever that copy is placed.
  write_template("Turret", R"({"name": "Turret", "tag": "Enemy", "layer": 8,
    "components": [{"type": "TestHolder", "target": "Turret/Barrel"}],
    "children": [{"name": "Barrel", "components": [{"type": "Recorder", "label": "barrel"}]}]})");
  const Prefab prefab = load_prefab(engine(), "Turret");
  GameObject* a = engine().instantiate(prefab, {1, 2, 3}, quat_from_euler({0, 90, 0}));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), "Enemy");
  EXPECT_EQ(a->layer(), 8);
  EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(a->get_component<Holder>()->target.get(), a->child(0));
  // A copy placed under a parent is its child once, at the world pose given.
  GameObject& holder = engine().create_object("Holder");
  holder.transform().set_position({10, 0, 0});
  // The pose is given in world space: (10, 0, 5) under a parent at (10, 0, 0) leaves a local
  // position of (0, 0, 5).
  GameObject* under = engine().instantiate(prefab, {10, 0, 5}, identity_rotation(), &holder);
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(holder.child_count(), 1u);
  EXPECT_EQ(under->transform().local_position(), Vec3(0, 0, 5));
  // This copies the live object, not the template. Its reference points into its own subtree and
  // has to be turned to the matching child of the copy; left alone, it would still point at the
  // first turret's barrel.
  GameObject* b = engine().instantiate(*a, {0, 0, 0}, identity_rotation());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->get_component<Holder>()->target.get(), b->child(0));  // into the copy
  EXPECT_EQ(b->child(0)->get_component<Recorder>()->label, "barrel");
}

TEST_F(LifecycleTest, MessagesAndDelayedCallsByName) {
  GameObject& o = engine().create_object("Listener");
  auto* r = o.add_component<Recorder>();
  r->label = "l";
  engine().step(0.02f);
  journal().clear();
  // True means that an object of that name was found and took the operation; an unknown object and
  // an unknown operation both give false.
  EXPECT_TRUE(engine().send_message("Listener", "Ping"));
  EXPECT_FALSE(engine().send_message("Nobody", "Ping"));
  EXPECT_FALSE(engine().send_message("Listener", "NoSuchOp"));
  EXPECT_EQ(journal(), (std::vector<std::string>{"l.ping"}));

  journal().clear();
  r->invoke("Ping", 0.1f);
  r->invoke("Ping", 0.1f);  // several of one name may wait
  r->set_enabled(false);    // and they run while disabled
  // Four frames make 0.08 s, so both calls are still waiting; the fifth brings 0.1 s and runs the
  // two of them.
  engine().run_frames(4, 0.02f);
  EXPECT_TRUE(r->is_invoking("Ping"));
  engine().run_frames(1, 0.02f);
  EXPECT_FALSE(r->is_invoking("Ping"));
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "l.ping"), 2);
  r->invoke("Ping", 0.1f);
  // Cancelling works by name. The ten frames after it cover twice the delay, and the count stays
  // at 2.
  r->cancel_invoke("Ping");
  engine().run_frames(10, 0.02f);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "l.ping"), 2);
  // An unknown operation is refused when the call is asked for, not when it would fall due.
  EXPECT_FALSE(r->invoke("Missing", 1.0f));
}

// What a check due in the same frame as a removal sees of the object: the
// objective's children counted, the first child, and the object by path,
// name and tag.
class Census : public Component {
 public:
  // Must be set before the first Count, which follows it without a check.
  Ref<GameObject> holder;
  std::vector<std::string> seen;
  void Count() {
    GameObject* first = holder->child(0);
    // Puts all answers in one string: "2 Car path name 1" is two children, the first named Car,
    // found by path and by name, and one object with the tag. A dash marks whatever is not found.
    seen.push_back(std::to_string(holder->child_count()) + " " +
                   (first ? first->name() : std::string("-")) + " " +
                   (engine().find_by_path("Camp/Car") ? "path" : "-") + " " +
                   (engine().find("Car") ? "name" : "-") + " " +
                   std::to_string(engine().find_with_tag("car").size()));
  }
  static void describe(ClassBuilder<Census>& c) { c.op("Count", &Census::Count); }
};
ENGINE_REGISTER_COMPONENT_AS(Census, "TestCensus");

// A car removed 3 s after it is hit while the mission counts what is left
// under its objective 3 s after the hit: the count sees it gone whichever was
// asked for first, also when the time lies far ahead, and the object itself
// stays (with its callbacks) until the frame's removals are flushed.
TEST_F(LifecycleTest, AnObjectWhoseRemovalFellDueIsGoneForChecksDueWithIt) {
  struct Case {
    bool removal_first;
    float delay;
  };
  for (const Case c : {Case{true, 3}, Case{false, 3}, Case{true, 100}, Case{false, 100}}) {
    SCOPED_TRACE(std::string(c.removal_first ? "removal first" : "check first") + ", delay " +
                 std::to_string(c.delay));
    // A new engine for each case starts the clock and the waiting calls afresh.
    make_engine();
    GameObject& camp = engine().create_object("Camp");
    GameObject& car = engine().create_object("Car", &camp);
    car.set_tag("car");
    engine().create_object("Sentry", &camp);
    auto* census = engine().create_object("Mission").add_component<Census>();
    census->holder = camp;
    Ref<GameObject> car_ref(car);
    engine().run_frames(2, 0.125f);
    // A direct call records the scene before any removal is asked for; it is the first of the two
    // entries compared at the end.
    census->Count();
    if (c.removal_first) engine().destroy(car, c.delay);
    census->invoke("Count", c.delay);
    if (!c.removal_first) engine().destroy(car, c.delay);
    // Frames of 0.125 s keep every sum exact, so the due times are equal.
    engine().run_seconds(c.delay - 0.125, 0.125f);
    EXPECT_TRUE(car_ref);
    ASSERT_EQ(census->seen.size(), 1u);
    engine().step(0.125f);
    EXPECT_FALSE(car_ref);
    // The second entry must be the same in all four cases; if the order of asking mattered, one of
    // the pair would still count two children.
    EXPECT_EQ(census->seen, (std::vector<std::string>{"2 Car path name 1", "1 Sentry - - 0"}));
  }
}

TEST_F(LifecycleTest, AskingForARemovalHidesTheObjectAtOnceUntilItGoes) {
  GameObject& camp = engine().create_object("Camp");
  GameObject& car = engine().create_object("Car", &camp);
  engine().create_object("Wheel", &car);
  engine().create_object("Sentry", &camp);
  car.add_component<Recorder>()->label = "car";
  engine().step(0.02f);
  journal().clear();
  engine().destroy(car);
  // child_count() and child() pass over an object that is waiting to be removed, and the indexes
  // close up, so Sentry moves from 1 to 0. children() still lists both, so its size must not be
  // used as the limit for child().
  EXPECT_EQ(camp.child_count(), 1u);
  EXPECT_EQ(camp.child(0)->name(), "Sentry");
  EXPECT_EQ(camp.child(1), nullptr);
  EXPECT_EQ(camp.children().size(), 2u);  // still attached
  // What hangs below the removed object is hidden with it, though only the car was named.
  EXPECT_EQ(engine().find_by_path("Camp/Car/Wheel"), nullptr);
  EXPECT_EQ(engine().find("Wheel"), nullptr);
  engine().step(0.02f);
  // It ran its frame as usual before it went.
  EXPECT_EQ(journal(), (std::vector<std::string>{"car.fixed", "car.update", "car.late",
                                                 "car.disabled", "car.removed"}));
  EXPECT_EQ(camp.children().size(), 1u);
}

// The finds keep their answers between asks: whatever changed in the scene
// in between shows in the next answer, and nothing removed is handed out.
TEST_F(LifecycleTest, FindsFollowTheSceneBetweenAsks) {
  struct Case {
    const char* what;
    // Makes one change to the scene; it gets the active object A, the inactive Hidden, and B,
    // which sits under Hidden.
    std::function<void(Engine&, GameObject& a, GameObject& hidden, GameObject& b)> change;
    std::vector<std::string> labels;  // of the Recorders found
    std::size_t tagged;
  };
  // Each row starts from the same scene, in which only "a" and one tagged object are found,
  // because B is hidden by its parent. The labels and the count are what the two finds must give
  // after the row's change.
  const Case cases[] = {
      {"object made",
       [](Engine& e, GameObject&, GameObject&, GameObject&) {
         GameObject& c = e.create_object("C");
         c.set_tag("t");
         c.add_component<Recorder>()->label = "c";
       },
       {"a", "c"},
       2},
      {"component added",
       [](Engine&, GameObject& a, GameObject&, GameObject&) {
         a.add_component<Recorder>()->label = "a2";
       },
       {"a", "a2"},
       1},
      {"activated",
       [](Engine&, GameObject&, GameObject& h, GameObject&) { h.set_active(true); },
       {"a", "b"},
       2},
      {"deactivated",
       [](Engine&, GameObject& a, GameObject&, GameObject&) { a.set_active(false); },
       {},
       0},
      {"tag set",
       [](Engine&, GameObject& a, GameObject&, GameObject&) { a.set_tag("u"); },
       {"a"},
       0},
      {"moved under the hidden one",
       [](Engine&, GameObject& a, GameObject& h, GameObject&) { a.set_parent(&h); },
       {},
       0},
      {"moved out of the hidden one",
       [](Engine&, GameObject&, GameObject&, GameObject& b) { b.set_parent(nullptr); },
       {"a", "b"},
       2},
      {"removal asked",
       [](Engine& e, GameObject& a, GameObject&, GameObject&) { e.destroy(a); },
       {"a"},
       0},
      {"removed",
       [](Engine& e, GameObject& a, GameObject&, GameObject&) {
         e.destroy(a);
         // The step carries out the removal; without it this row would repeat the one before.
         e.step(0.02f);
       },
       {},
       0},
      {"component removed",
       [](Engine& e, GameObject& a, GameObject&, GameObject&) {
         // Only the component goes. Object A stays with its tag, so the tagged count remains 1
         // while no Recorder is left.
         e.destroy(*a.get_component<Recorder>());
         e.step(0.02f);
       },
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_engine();
    GameObject& a = engine().create_object("A");
    a.set_tag("t");
    a.add_component<Recorder>()->label = "a";
    GameObject& hidden = engine().create_object("Hidden");
    hidden.set_active(false);
    GameObject& b = engine().create_object("B", &hidden);
    b.set_tag("t");
    b.add_component<Recorder>()->label = "b";
    const auto labels = [&] {
      std::vector<std::string> out;
      for (const Recorder* r : engine().find_objects_of_type<Recorder>()) out.push_back(r->label);
      return out;
    };
    // Asking before the change is essential: it gives the finds an answer to keep, and only then
    // can a stale one show afterwards.
    ASSERT_EQ(labels(), std::vector<std::string>{"a"});
    ASSERT_EQ(engine().find_with_tag("t").size(), 1u);
    c.change(engine(), a, hidden, b);
    // After a removal is asked for, the find by type still gives "a" until the frame ends, whereas
    // the find by tag drops the object at once.
    EXPECT_EQ(labels(), c.labels);
    EXPECT_EQ(engine().find_with_tag("t").size(), c.tagged);
  }
}

// A second base, so that the component's Marked part does not start where
// the component does.
class Marked {
 public:
  // The virtual destructor makes Marked polymorphic, which a dynamic_cast starting from it would
  // need.
  virtual ~Marked() = default;
  int mark = 7;
};
class MarkedRecorder : public Recorder, public Marked {
 public:
  // Empty, but needed: it hides the describe inherited from Recorder, which takes the builder of
  // another class.
  static void describe(ClassBuilder<MarkedRecorder>&) {}
};
ENGINE_REGISTER_COMPONENT_AS(MarkedRecorder, "TestMarkedRecorder");
class UnlistedRecorder : public Recorder {};  // no class record of its own

// Components are told apart by class, the same however often it is asked and
// whichever kind came first: by base, by a second base, by their own class.
TEST_F(LifecycleTest, ComponentsAreFoundByTheirClassesAndBases) {
  GameObject& plain = engine().create_object("Plain");
  plain.add_component<Recorder>()->label = "plain";
  GameObject& both = engine().create_object("Both");
  // Put in front so that the object's first component is not a Recorder and the search has to pass
  // over it.
  both.add_component<Census>();
  auto* marked = both.add_component<MarkedRecorder>();
  marked->label = "marked";
  // With no record of its own, this component is attached under Recorder's. Its record and its
  // real type therefore differ, and the checks below need the real type: plain's Recorder has that
  // same record but must not be taken for an UnlistedRecorder.
  both.attach_component(std::make_unique<UnlistedRecorder>(), find_class_of_type(typeid(Recorder)),
                        0);
  // The second round repeats every question, so an answer kept from the first, found or not, must
  // still be right.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(plain.get_component<MarkedRecorder>(), nullptr);
    EXPECT_EQ(plain.get_component<Marked>(), nullptr);
    EXPECT_EQ(both.get_component<Recorder>(), marked);
    EXPECT_EQ(both.get_components<Recorder>().size(), 2u);
    EXPECT_EQ(both.get_component<MarkedRecorder>(), marked);
    Marked* m = both.get_component<Marked>();
    // The cast moves the pointer to the Marked part inside the component. An address handed over
    // unmoved would differ here, and reading `mark` through it would not give 7.
    EXPECT_EQ(m, static_cast<Marked*>(marked));
    EXPECT_EQ(m ? m->mark : 0, 7);
    EXPECT_NE(both.get_component<UnlistedRecorder>(), nullptr);
    EXPECT_EQ(plain.get_component<UnlistedRecorder>(), nullptr);
    // One on Plain and two on Both: classes derived from Recorder count as Recorders.
    EXPECT_EQ(engine().find_objects_of_type<Recorder>().size(), 3u);
  }
}

}  // namespace
}  // namespace engine
