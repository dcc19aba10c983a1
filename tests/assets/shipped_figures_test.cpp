// The shipped figures (the soldier, the enemy soldier and the robot) as their
// clips move them: planted feet keep their place while the body walks on
// its root motion, and in a real window each figure's parts move between two
// frames of its walk while its root stands still.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/data_file.h"
#include "platform/data/json.h"
#include "platform/render/png_file.h"
#include "platform/render/window.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/x_display.h"

namespace engine {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(GAME_SOURCE_DIR) / "assets";

const Json* child_named(const Json& list, const std::string& name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]["name"].get<std::string>() == name) return &list[i];
  return nullptr;
}

struct Figure {
  const char* what;
  const char* file;   // under assets/
  const char* owner;  // the object that carries the animator ("" for a template's root)
  const char* model;  // its child holding the figure
  const char* foot;   // a foot's pivot, from the owner
};

const Figure kSoldier{"soldier", "scenes/GamePlay.json", "Player", "Model",
                      "Model/Hips/LegL/ShinL/FootL"};
const Figure kEnemy{"enemy soldier", "templates/GroundSoldier.json", "", "Model",
                    "Model/Hips/LegL/ShinL/FootL"};
const Figure kRobot{"robot", "scenes/GamePlay.json", "PlayerPlane", "Robot",
                    "Robot/Hips/LegL/ShinL/FootL"};

// The figure as the shipped file has it, bare: its model tree and its
// animator (enabled, moving its root only when `root_motion`), nothing else.
Json bare_figure(const Figure& f, bool root_motion) {
  const Json file = read_json_file(kAssets / f.file, kSceneFileLimits);
  const Json* owner = &file;
  if (*f.owner) owner = child_named(file["objects"], f.owner);
  EXPECT_NE(owner, nullptr) << f.owner;
  Json out = Json::object();
  out["name"] = "Figure";
  Json components = Json::array();
  for (std::size_t i = 0; i < (*owner)["components"].size(); ++i) {
    const Json& c = (*owner)["components"][i];
    if (c["type"].get<std::string>() != "Animator") continue;
    Json a = Json::object();
    a["type"] = "Animator";
    a["controller"] = c["controller"];
    if (c.contains("layerWeights")) a["layerWeights"] = c["layerWeights"];
    a["applyRootMotion"] = root_motion;
    components.push_back(a);
  }
  out["components"] = components;
  Json model = *child_named((*owner)["children"], f.model);
  model.erase("active");
  Json children = Json::array();
  children.push_back(model);
  out["children"] = children;
  return out;
}

class ShippedFigures : public ::testing::Test {
 protected:
  ShippedFigures() { Log::set_echo(false); }
  ~ShippedFigures() override {
    window_.reset();
    engine_.reset();
    Log::set_echo(true);
  }

  // A scene of the figure alone (with a camera looking at its side, a sun
  // and the ground when it is to be drawn).
  GameObject& stage(const Figure& f, bool root_motion, bool windowed = false) {
    Json objects = Json::array();
    objects.push_back(bare_figure(f, root_motion));
    if (windowed) {
      objects.push_back(Json::parse(
          R"({"name": "Main Camera", "tag": "MainCamera", "position": [-5.5, 1.4, 0],
              "rotation": [4, 90, 0], "components": [{"type": "Camera", "fieldOfView": 45}]})"));
      objects.push_back(Json::parse(
          R"({"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "DirectionalLight"}]})"));
      objects.push_back(Json::parse(
          R"({"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "Plane",
              "size": [40, 0, 40], "color": [0.36, 0.52, 0.3, 1]}]})"));
    }
    const std::filesystem::path scene = dir_.write("Stage.json", Json{{"objects", objects}}.dump());
    window_.reset();  // a window goes before the engine it draws
    engine_ = std::make_unique<Engine>(Engine::Options{kAssets, dir_.path() / "data"});
    if (windowed) {
      window_ = std::make_unique<Window>(*engine_);
      WindowOptions options;
      options.input_map = kAssets / "input/desktop.json";
      EXPECT_EQ(window_->open(options), "");
    }
    EXPECT_EQ(engine_->load_scene_now(scene.string()), "");
    GameObject* figure = engine_->find_by_path("Figure");
    EXPECT_NE(figure, nullptr);
    return *figure;
  }

  std::vector<std::uint8_t> draw(int frames) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < frames; ++i) {
      window_->pump_events();
      engine_->step(1.0f / 60);
      if (i + 1 == frames) rgba = window_->read_pixels(width_, height_);
      window_->present();
    }
    return rgba;
  }

  testing::TempDir dir_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Window> window_;
  int width_ = 0, height_ = 0;
};

// While a foot bears the body (it is at its lowest), it must stay where it
// was put down, though the body walks on at the root motion's speed.
TEST_F(ShippedFigures, PlantedFeetDoNotSlide) {
  struct Case {
    const Figure* figure;
    float forward;
  } cases[] = {
      {&kSoldier, 0.25f}, {&kSoldier, 0.5f}, {&kSoldier, 1}, {&kRobot, 0.5f}, {&kRobot, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.figure->what) + ", Forward " + std::to_string(c.forward));
    GameObject& figure = stage(*c.figure, true);
    auto* animator = figure.get_component<Animator>();
    ASSERT_NE(animator, nullptr);
    GameObject* foot = figure.find(c.figure->foot);
    ASSERT_NE(foot, nullptr);
    animator->set_float("Forward", c.forward);
    engine_->run_frames(60, 1.0f / 60);  // settle into the cycle
    std::vector<Vec3> feet;
    const float start_z = figure.transform().position().z;
    for (int i = 0; i < 240; ++i) {
      engine_->run_frames(1, 1.0f / 60);
      feet.push_back(foot->transform().position());
    }
    const float walked = figure.transform().position().z - start_z;
    ASSERT_GT(walked, 1.0f) << "the body walks";
    float lowest = feet[0].y;
    for (const Vec3& p : feet) lowest = std::min(lowest, p.y);
    // The foot's travel over the frames it spends planted, against the
    // body's over the same frames.
    float slid = 0, body = 0;
    int planted = 0;
    for (std::size_t i = 1; i < feet.size(); ++i) {
      if (feet[i].y > lowest + 0.012f || feet[i - 1].y > lowest + 0.012f) continue;
      slid += std::abs(feet[i].z - feet[i - 1].z);
      body += walked / static_cast<float>(feet.size());
      ++planted;
    }
    ASSERT_GT(planted, 20) << "the foot is planted for part of each step";
    EXPECT_LT(slid, 0.12f * body) << "slid " << slid << " m while the body went " << body << " m";
  }
}

// Pixels of two frames that differ clearly.
int changed_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
    for (int k = 0; k < 3; ++k)
      if (std::abs(a[i + k] - b[i + k]) > 24) {
        ++n;
        break;
      }
  return n;
}

TEST_F(ShippedFigures, EachFiguresPartsMoveBetweenTwoFramesOfItsWalk) {
  std::string why;
  if (!testing::ensure_x_display(&why)) GTEST_SKIP() << why;
  for (const Figure* f : {&kSoldier, &kEnemy, &kRobot}) {
    SCOPED_TRACE(f->what);
    GameObject& figure = stage(*f, false, true);
    auto* animator = figure.get_component<Animator>();
    ASSERT_NE(animator, nullptr);
    if (f == &kEnemy)
      animator->set_bool("Run", true);
    else
      animator->set_float("Forward", 0.5f);
    const Vec3 root = figure.transform().position();
    const auto a = draw(30);
    const auto b = draw(9);  // about a quarter of a stride later
    EXPECT_EQ(figure.transform().position(), root) << "the root stands still";
    EXPECT_GT(changed_pixels(a, b), 400) << "the limbs moved";
    const std::filesystem::path shots = std::filesystem::path(GAME_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    std::string name = std::string("Walking ") + f->what;
    std::replace(name.begin(), name.end(), ' ', '_');
    EXPECT_EQ(write_png(shots / (name + "_a.png"), width_, height_, a), "");
    EXPECT_EQ(write_png(shots / (name + "_b.png"), width_, height_, b), "");
    // Held still, the same figure draws the same picture: the change above
    // is the clips'.
    animator->set_speed(0);
    const auto c = draw(2);
    const auto d = draw(9);
    EXPECT_LT(changed_pixels(c, d), 20);
  }
}

}  // namespace
}  // namespace engine
