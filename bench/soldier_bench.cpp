// One frame of the soldier on foot: walking, in shooting mode, with the fire
// button held (locomotion, controller, aiming ray, crosshair, gates, shakes,
// shot sounds and projectile copies all live), against the same frame with
// the soldier's own components and the camera behaviours switched off.
//
// allocations_per_frame counts heap allocations in frames in which no
// projectile copy was made or removed (a copy and its removal allocate by
// nature; the template pool will take those away), so it shows what the rest
// of the frame costs. shots_per_frame says how often a copy was made.
//
// Build with the release preset and run build/release/bench/soldier_bench.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/allocation_counter.h"
#include "game/camera/ShakeObject.h"
#include "game/player/PlayerController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/camera/mouse_look.h"
#include "platform/camera/smooth_follow.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/virtual_input.h"

namespace {

using namespace engine;

// Stands in for the projectile's own lifetime: each copy goes 0.1 s after it
// starts, so copies do not pile up over a long run.
class BenchShotLifetime : public Component {
 public:
  // At the benchmark's 0.02 s step this delay is about five frames, so one copy's making and its
  // removal fall in different frames.
  void on_start() override { engine().destroy(game_object(), 0.1f); }
};
// The string is what kBullet names as a component type, so the two must change together.
ENGINE_REGISTER_COMPONENT_AS(BenchShotLifetime, "BenchShotLifetime");

// The name BenchBullet ties four places together: this object, the template file written by
// bench_dir(), the Uzi's Player_Bullet and the comparison in copies(). Rename it in one only and
// shots are no longer made or no longer counted.
constexpr const char* kBullet = R"({"name": "BenchBullet", "components": [
  {"type": "Rigidbody", "useGravity": false},
  {"type": "SphereCollider", "isTrigger": true, "radius": 0.1},
  {"type": "BenchShotLifetime"}]})";

// Components refer to objects by path, and the paths follow the nesting of "children":
// "Soldier/Holder/Uzi" is the Uzi inside Holder inside Soldier. Moving or renaming an object means
// changing each path to it, and soldier_frame() looks up "Soldier" and "Main Camera" by the same
// names. The Fire button's buttonName is the one soldier_frame() presses.
constexpr const char* kScene = R"({"objects": [
 {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -6], "components": [
   {"type": "Camera"}, {"type": "SmoothFollow", "target": "Soldier", "distance": 4, "height": 2},
   {"type": "MouseLook", "enabled": false}, {"type": "ShakeObject"}]},
 {"name": "Soldier", "layer": 8, "components": [
   {"type": "Rigidbody", "useGravity": false},
   {"type": "CapsuleCollider", "height": 1.8, "radius": 0.4},
   {"type": "Animator", "layerWeights": [1, 0], "controller": {
     "parameters": [{"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"},
                    {"name": "UziAim", "type": "bool"}, {"name": "UziShoot", "type": "bool"}],
     "states": [{"name": "Grounded", "locomotion": true, "walkSpeed": 1, "runSpeed": 5,
                 "turnSpeed": 180, "events": [{"time": 0.25, "function": "LeftFoot"},
                                              {"time": 0.75, "function": "RightFoot"}]}]}},
   {"type": "ThirdPersonUserControl", "m_Cam": "Main Camera"},
   {"type": "ThirdPersonCharacter"},
   {"type": "PlayerController", "mainCam": "Main Camera", "crossHair": "Canvas/CrossHair",
    "touchPannal": "Canvas/TouchPanel", "gunMesh": "Soldier/GunMesh",
    "fireButton": "Canvas/Fire", "missileButton": "Canvas/Missile",
    "fireModeBtn": "Canvas/FireMode", "Select_Gun": "Canvas/SelectGun",
    "Weapon_Wheel": "Canvas/Wheel", "playerUperBody": "Soldier/UpperBody",
    "dumyUperRotation": "Soldier/UpperPivot",
    "camTargetObject": ["Soldier/Behind", "Soldier/Shoulder"], "camShakeBackSpeed": 5,
    "weapons": ["Soldier/Holder/Uzi"], "weaponSprites": ["Canvas/Wheel/Slot0"]},
   {"type": "AudioSource"}],
  "children": [
   {"name": "Behind", "position": [0, 2, -4]}, {"name": "Shoulder", "position": [0.6, 1.7, -1.8]},
   {"name": "UpperPivot", "position": [0, 1.4, 0]}, {"name": "UpperBody", "position": [0, 1.2, 0]},
   {"name": "GunMesh", "children": [{"name": "UziModel", "active": false}]},
   {"name": "Holder", "position": [0.3, 1.3, 0.4], "children": [
     {"name": "Uzi", "active": false, "components": [
       {"type": "WeaponStats", "fireRate": 0.1, "Player_Bullet": "BenchBullet",
        "gun_fire_sound": "gunshot"}],
      "children": [{"name": "Muzzle", "position": [0, 0, 0.6]}]}]}]},
 {"name": "Wall", "position": [0, 1, 40], "components": [{"type": "BoxCollider", "size": [20, 6, 1]}]},
 {"name": "Canvas", "components": [{"type": "Canvas"},
   {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
  "children": [
   {"name": "TouchPanel", "active": false, "position": [400, 100, 0], "components": [
     {"type": "RectTransform", "sizeDelta": [400, 160]}, {"type": "Image"},
     {"type": "DragSurface", "onDrag": ["Main Camera"]}]},
   {"name": "CrossHair", "active": false, "components": [
     {"type": "RectTransform", "sizeDelta": [32, 32]}, {"type": "Image", "raycastTarget": false}]},
   {"name": "Fire", "active": false, "position": [-400, -200, 0], "components": [
     {"type": "RectTransform", "sizeDelta": [64, 36]}, {"type": "Image"},
     {"type": "VirtualButton", "buttonName": "FireBullets"}]},
   {"name": "Missile", "active": false, "position": [-300, -200, 0], "components": [
     {"type": "RectTransform", "sizeDelta": [64, 36]}, {"type": "Image"},
     {"type": "VirtualButton", "buttonName": "FireMissile"}]},
   {"name": "FireMode", "active": false, "position": [-200, -200, 0], "components": [
     {"type": "RectTransform", "sizeDelta": [64, 36]}, {"type": "Image"}, {"type": "Button"}]},
   {"name": "SelectGun", "position": [-500, -200, 0], "components": [
     {"type": "RectTransform", "sizeDelta": [64, 36]}, {"type": "Image"}, {"type": "Button"}]},
   {"name": "Wheel", "active": false, "components": [{"type": "RectTransform"}],
    "children": [{"name": "Slot0", "components": [
      {"type": "RectTransform", "sizeDelta": [64, 36]}, {"type": "Image"}, {"type": "Button"}]}]}]}]})";

// The static local runs the lambda on the first call only, so later runs in the process reuse the
// files. The folders come first because an ofstream does not create them, and each temporary
// stream closes its file at the end of its statement, before an engine can read it.
std::filesystem::path bench_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "mission-game-soldier-bench";
    std::filesystem::create_directories(d / "scenes");
    std::filesystem::create_directories(d / "templates");
    std::ofstream(d / "scenes" / "build.json") << R"({"scenes": ["Soldier"]})";
    std::ofstream(d / "scenes" / "Soldier.json") << kScene;
    std::ofstream(d / "templates" / "BenchBullet.json") << kBullet;
    return d;
  }();
  return dir;
}

// Looks at root objects only and wants the exact template name, so a copy placed under a parent or
// given another name would not be counted.
int copies(const Engine& e) {
  int n = 0;
  for (const GameObject* r : e.roots())
    if (r->name() == "BenchBullet") ++n;
  return n;
}

// Builds a new engine for each call, so nothing carries over between the live and idle cases or
// between repeated runs of one case.
void soldier_frame(benchmark::State& state, bool live) {
  Log::set_echo(false);
  Engine e({bench_dir(), {}});
  // An empty result means the scene loaded; anything else ends the run before the lookups below,
  // whose results are used unchecked.
  if (!e.load_scene_now("Soldier").empty()) {
    state.SkipWithError("the bench scene did not load");
    return;
  }
  e.run_frames(2, 0.02f);
  GameObject& soldier = *e.find_by_path("Soldier");
  GameObject& camera = *e.find_by_path("Main Camera");
  // The weapons list in kScene has one entry, so 0 is the only index that fits it.
  soldier.get_component<PlayerController>()->ActivateWeapon(0);
  VirtualInput& input = e.service<VirtualInput>();
  // Nothing below changes these inputs again, so the warm-up and every measured frame run with
  // them, in the idle case too.
  input.set_axis("Vertical1", 1);
  input.set_axis("Horizontal1", 0.3f);
  input.press("FireBullets");
  // Switched off only after the weapon and inputs are set, so both cases share the same setup and
  // differ in these components alone. MouseLook is already disabled in kScene; disabling it here
  // keeps the idle frame independent of what ran since.
  if (!live) {
    soldier.get_component<PlayerController>()->set_enabled(false);
    soldier.get_component<ThirdPersonUserControl>()->set_enabled(false);
    soldier.get_component<ThirdPersonCharacter>()->set_enabled(false);
    camera.get_component<MouseLook>()->set_enabled(false);
    camera.get_component<SmoothFollow>()->set_enabled(false);
    camera.get_component<ShakeObject>()->set_enabled(false);
  }
  // Warm up: every list, queue and copy reaches its steady size.
  e.run_frames(200, 0.02f);

  const Vec3 start(0, 0, 0);
  std::size_t allocations = 0, counted_frames = 0, shots = 0, frames = 0;
  for (auto _ : state) {
    // Back to the start now and then, before he reaches the wall.
    if (++frames % 300 == 0) soldier.transform().set_position(start);
    const int before_copies = copies(e);
    // Read after the first copies() and again before the second, so only what step() allocates is
    // counted. The benchmark's time, though, covers the whole loop body.
    const std::size_t before = g_allocations.load();
    e.step(0.02f);
    const std::size_t made = g_allocations.load() - before;
    const int after_copies = copies(e);
    // A rise counts as one shot however large it is. Going from 2 copies to 3 adds a shot and
    // leaves the allocations out; going from 3 to 2 adds to neither.
    if (after_copies > before_copies) ++shots;
    if (after_copies == before_copies) {
      allocations += made;
      ++counted_frames;
    }
  }
  // Divides by the counted frames, not by all of them: with 1000 frames, 400 of them changing the
  // number of copies, 1200 allocations in the other 600 give 2 per frame. The floor of 1 gives 0
  // rather than a division by zero when no frame was counted.
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) /
      static_cast<double>(std::max<std::size_t>(counted_frames, 1));
  // Here the divisor is every frame: 200 shots in 1000 frames give 0.2.
  state.counters["shots_per_frame"] =
      static_cast<double>(shots) / static_cast<double>(std::max<std::size_t>(frames, 1));
}

void BM_SoldierFrameLive(benchmark::State& state) {
  soldier_frame(state, true);
}
BENCHMARK(BM_SoldierFrameLive)->Unit(benchmark::kMicrosecond);

// The physics bodies, animator and canvas stay in this scene, so this is the baseline to subtract
// from the live frame.
void BM_SoldierFrameIdle(benchmark::State& state) {
  soldier_frame(state, false);
}
BENCHMARK(BM_SoldierFrameIdle)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines the program's main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
