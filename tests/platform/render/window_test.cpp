// The game in a real window on an X server (Xvfb with Mesa's software GL
// when there is no display): each scene drawn and saved as a screenshot,
// the screenshots checked, and a short play through real SDL events.

#include "platform/render/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/camera/mouse_look.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/input/virtual_input.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/fade_layer.h"
#include "platform/render/font.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_file.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/sprite_atlas.h"
#include "platform/ui/back_key.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_check.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/settings_panel.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/level_play.h"
#include "tests/support/picture.h"
#include "tests/support/x_display.h"

namespace engine {
namespace {

const std::filesystem::path kSource = GAME_SOURCE_DIR;
const std::filesystem::path kRenderScenes = kSource / "tests/platform/render/data/scenes";
const std::filesystem::path kShots = std::filesystem::path(GAME_BINARY_DIR) / "screenshots";

using testing::Picture;
using testing::share_of_commonest_colour;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!testing::ensure_x_display(&why)) GTEST_SKIP() << why;
    std::filesystem::create_directories(kShots);
  }

  void open(const std::filesystem::path& assets, const std::string& scene, bool gles = false,
            int width = 1280, int height = 720) {
    game_ = std::make_unique<Engine>(Engine::Options{assets, {}});
    window_ = std::make_unique<Window>(*game_);
    WindowOptions options;
    options.gles = gles;
    options.width = width;
    options.height = height;
    options.input_map = kSource / "assets/input/desktop.json";
    const std::string error = window_->open(options);
    ASSERT_EQ(error, "");
    ASSERT_EQ(game_->load_scene_now(scene), "");
  }

  // The test level as a player starts it: past its story and mission
  // dialogs and its intro, which plays without being drawn.
  void start_test_level() {
    open(kSource / "tests/game/data", "GamePlay");
    ASSERT_EQ(testing::start_level(*game_, *window_, 0), "");
  }

  // Runs `n` frames of 1/60 s in the window, events first as the game loop
  // does; returns what the last one drew.
  Picture frames(int n) {
    Picture p;
    for (int i = 0; i < n; ++i) {
      window_->pump_events();
      game_->step(1.0f / 60);
      if (i + 1 == n) p.rgba = window_->read_pixels(p.width, p.height);
      window_->present();
    }
    return p;
  }

  void save(const Picture& p, const std::string& name) {
    EXPECT_EQ(write_png(kShots / (name + ".png"), p.width, p.height, p.rgba), "");
  }

  void push(SDL_Event ev) {
    ev.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&ev);
  }
  // Window coordinates: origin top-left.
  void mouse_button(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.windowID = SDL_GetWindowID(window_->sdl_window());
    ev.button.button = button;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = x;
    ev.button.y = y;
    push(ev);
  }
  void mouse_motion(int x, int y, int dx, int dy) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = SDL_GetWindowID(window_->sdl_window());
    ev.motion.x = x;
    ev.motion.y = y;
    ev.motion.xrel = dx;
    ev.motion.yrel = dy;
    push(ev);
  }
  void key(SDL_Keycode k, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.windowID = SDL_GetWindowID(window_->sdl_window());
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = k;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    push(ev);
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    push(ev);
  }
  void window_event(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = SDL_GetWindowID(window_->sdl_window());
    ev.window.event = what;
    push(ev);
  }
  // A widget's centre in window coordinates.
  SDL_Point centre_of(const std::string& path) {
    GameObject* o = game_->find_by_path(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return {0, 0};
    const Rect r = o->get_component<RectTransform>()->screen_rect();
    return {static_cast<int>(r.center().x),
            game_->service<Screen>().height() - 1 - static_cast<int>(r.center().y)};
  }

  std::unique_ptr<Engine> game_;
  std::unique_ptr<Window> window_;
  LogCapture log_;
};

TEST_F(WindowTest, EachSceneOfTheBuildListIsDrawn) {
  open(kSource / "assets", "MainMenu");
  std::vector<std::string> scenes = game_->build_list();
  ASSERT_FALSE(scenes.empty());
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    ASSERT_EQ(game_->load_scene_now(scene), "");
    const Picture p = frames(5);
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    save(p, scene);
    EXPECT_LT(share_of_commonest_colour(p), 0.9) << "the screenshot is all one colour";
  }
  ASSERT_EQ(game_->load_scene_now((kRenderScenes / "RenderCity.json").string()), "");
  const Picture city = frames(30);
  save(city, "RenderCity");
  EXPECT_LT(share_of_commonest_colour(city), 0.5);
  // Each shape twice (the shadow map, the view), the sky, particles, widgets.
  EXPECT_LT(window_->draw_calls(), 16) << "a thousand objects in a handful of calls";
}

// Phones and browsers offer OpenGL ES 3.0: the same shaders must build and
// draw the same picture there.
TEST_F(WindowTest, TheSameShadersDrawInAnOpenGlEs3Context) {
  open(kSource / "assets", (kRenderScenes / "RenderCity.json").string());
  const Picture desktop = frames(30);
  window_.reset();
  open(kSource / "assets", (kRenderScenes / "RenderCity.json").string(), true);
  const Picture es = frames(30);
  save(es, "RenderCity_gles");
  ASSERT_EQ(es.rgba.size(), desktop.rgba.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < es.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      if (std::abs(es.rgba[i + c] - desktop.rgba[i + c]) > 8) {
        ++differ;
        break;
      }
  EXPECT_LT(static_cast<double>(differ) / (es.rgba.size() / 4), 0.01);
}

TEST_F(WindowTest, HudTextMatchesTheFontRenderedAlone) {
  if (Font::find_default_font().empty()) GTEST_SKIP() << "no CJK font (scripts/setup.sh)";
  open(kSource / "assets", (kRenderScenes / "RenderCity.json").string());
  const Picture p = frames(3);
  GameObject* o = game_->find_by_path("Canvas/HUD/CashPanel/CashText");
  ASSERT_NE(o, nullptr);
  const Text& text = *o->get_component<Text>();
  const RectTransform& rt = *o->get_component<RectTransform>();
  const Rect r = rt.screen_rect();

  Font alone;
  ASSERT_EQ(alone.open(Font::find_default_font()), "");
  std::vector<PlacedGlyph> glyphs;
  const int px = static_cast<int>(std::lround(text.font_size * rt.scale_factor()));
  ASSERT_TRUE(alone.layout(text.text, px, r.min, r.size, glyphs));
  ASSERT_EQ(glyphs.size(), 6u);  // 现 金 space 5 0 0
  std::vector<int> expected(static_cast<std::size_t>(p.width) * p.height, 0);
  for (const PlacedGlyph& g : glyphs)
    for (int gy = 0; gy < g.glyph->height; ++gy)
      for (int gx = 0; gx < g.glyph->width; ++gx) {
        const int x = static_cast<int>(g.min.x) + gx;
        const int y_up = static_cast<int>(g.min.y) + g.glyph->height - 1 - gy;
        const int row = p.height - 1 - y_up;
        if (x < 0 || x >= p.width || row < 0 || row >= p.height) continue;
        expected[static_cast<std::size_t>(row) * p.width + x] =
            alone.atlas()[static_cast<std::size_t>(g.glyph->atlas_y + gy) * Font::kAtlasSize +
                          g.glyph->atlas_x + gx];
      }
  // The text is yellow on a dark panel: ink is bright red and little blue.
  int ink_cells = 0, ink_hits = 0, clear_cells = 0, clear_hits = 0;
  for (int y_up = static_cast<int>(r.min.y); y_up < static_cast<int>(r.max().y); ++y_up)
    for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max().x); ++x) {
      const int row = p.height - 1 - y_up;
      const std::uint8_t* c = p.at(x, row);
      const bool ink = c[0] > 170 && c[2] < 150;
      const int want = expected[static_cast<std::size_t>(row) * p.width + x];
      if (want >= 200) ++ink_cells, ink_hits += ink;
      if (want == 0) ++clear_cells, clear_hits += !ink;
    }
  ASSERT_GT(ink_cells, 100);
  EXPECT_GT(static_cast<double>(ink_hits) / ink_cells, 0.95);
  EXPECT_GT(static_cast<double>(clear_hits) / clear_cells, 0.98);
}

TEST_F(WindowTest, FadeLayerCoversEverythingInBlackAtItsPeak) {
  open(kSource / "assets", (kRenderScenes / "RenderCity.json").string());
  frames(2);
  game_->service<FadeLayer>().fade_out(0.25f);
  const Picture black = frames(20);
  save(black, "RenderCity_faded");
  for (std::size_t i = 0; i + 3 < black.rgba.size(); i += 4)
    ASSERT_TRUE(black.rgba[i] == 0 && black.rgba[i + 1] == 0 && black.rgba[i + 2] == 0)
        << "pixel " << i / 4 << " is not black";
  game_->service<FadeLayer>().fade_in(0.25f);
  EXPECT_LT(share_of_commonest_colour(frames(20)), 0.5);
}

TEST_F(WindowTest, ScreenshotOptionWritesWhatTheWindowShows) {
  const std::filesystem::path out = kShots / "cli_MainMenu.png";
  std::filesystem::remove(out);
  const std::string command =
      "\"" + std::string(GAME_BINARY_DIR) + "/app/mission_game\" --screenshot \"" + out.string() +
      "\" --frames 3 --scene MainMenu --data-dir \"" + kShots.string() + "/data\" > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Picture p;
  ASSERT_EQ(read_png(out, p.width, p.height, p.rgba), "");
  EXPECT_EQ(p.width, 1280);
  EXPECT_EQ(p.height, 720);
  EXPECT_LT(share_of_commonest_colour(p), 0.9);
}

// A short play with real SDL events: a click on a button, a drag on the
// aim surface, a key held, two fingers at once, and the focus lost.
TEST_F(WindowTest, PlayedThroughSdlEvents) {
  open(kSource / "assets", (kRenderScenes / "RenderCity.json").string());
  frames(2);
  VirtualInput& input = game_->service<VirtualInput>();

  // The settings button opens the settings panel.
  GameObject* settings = game_->find_by_path("Canvas/Settings");
  ASSERT_FALSE(settings->active_self());
  const SDL_Point open_button = centre_of("Canvas/HUD/Pause");
  mouse_button(true, open_button.x, open_button.y);
  mouse_button(false, open_button.x, open_button.y);
  frames(2);
  EXPECT_TRUE(settings->active_self());
  // Its invert button shows and stores the new setting; close saves.
  const SDL_Point invert = centre_of("Canvas/Settings/InvertAim");
  mouse_button(true, invert.x, invert.y);
  mouse_button(false, invert.x, invert.y);
  frames(2);
  EXPECT_EQ(game_->settings().get(SettingsPanel::kInvertAim), 1);
  EXPECT_EQ(game_->find_by_path("Canvas/Settings/InvertAim/Label")->get_component<Text>()->text,
            "开");
  // On looks unlike off: the button behind the label lights up green.
  const Picture on = frames(1);
  save(on, "RenderCity_settings");
  {
    const Rect r = game_->find_by_path("Canvas/Settings/InvertAim")
                       ->get_component<RectTransform>()
                       ->screen_rect();
    const std::uint8_t* c =
        on.at(static_cast<int>(r.min.x) + 3, on.height - 1 - (static_cast<int>(r.min.y) + 3));
    EXPECT_GT(c[1], c[0] + 60) << "green over red";
    EXPECT_GT(c[1], c[2] + 60) << "green over blue";
  }
  const SDL_Point close = centre_of("Canvas/Settings/Close");
  mouse_button(true, close.x, close.y);
  mouse_button(false, close.x, close.y);
  frames(2);
  EXPECT_FALSE(settings->active_self());

  // A drag to the right on the aim surface turns the camera to the right.
  GameObject* camera = game_->find("Main Camera");
  const float yaw_before = camera->transform().euler_angles().y;
  mouse_button(true, 1000, 300);
  for (int i = 1; i <= 5; ++i) mouse_motion(1000 + 20 * i, 300, 20, 0);
  frames(2);
  mouse_button(false, 1100, 300);
  frames(1);
  const float turned = std::remainder(camera->transform().euler_angles().y - yaw_before, 360.0f);
  EXPECT_NEAR(turned, 100 * 0.2f, 1.0f);  // 100 pixels at 0.2 degrees a pixel

  // W held walks forward for as long as it is held.
  key(SDLK_w, true);
  frames(2);
  EXPECT_FLOAT_EQ(input.axis("Vertical1"), 1);
  frames(3);
  EXPECT_FLOAT_EQ(input.axis("Vertical1"), 1);
  key(SDLK_w, false);
  frames(1);
  EXPECT_FLOAT_EQ(input.axis("Vertical1"), 0);

  // One finger pushes the stick right while another holds the fire button.
  const SDL_Point stick = centre_of("Canvas/PlayerControls/Joystick");
  const SDL_Point fire = centre_of("Canvas/PlayerControls/Fire");
  finger(SDL_FINGERDOWN, 1, stick.x / 1280.0f, stick.y / 720.0f);
  finger(SDL_FINGERDOWN, 2, fire.x / 1280.0f, fire.y / 720.0f);
  finger(SDL_FINGERMOTION, 1, (stick.x + 120) / 1280.0f, stick.y / 720.0f);
  frames(2);
  EXPECT_FLOAT_EQ(input.axis("Horizontal1"), 1);
  EXPECT_TRUE(input.button("FireBullets"));
  save(frames(1), "RenderCity_touch");

  // Focus lost: everything let go.
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  frames(2);
  EXPECT_FLOAT_EQ(input.axis("Horizontal1"), 0);
  EXPECT_FALSE(input.button("FireBullets"));
}

// Losing the focus pauses a level being played through its own pause
// operation, and it stays paused when the focus comes back.
TEST_F(WindowTest, FocusLossPausesTheLevel) {
  ASSERT_NO_FATAL_FAILURE(start_test_level());
  ASSERT_EQ(game_->clock().time_scale(), 1.0f);
  GameObject* pause = game_->find_by_path("Canvas/PauseDialog");
  ASSERT_FALSE(pause->active_self());

  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  frames(2);
  EXPECT_EQ(game_->clock().time_scale(), 0.0f);
  EXPECT_TRUE(pause->active_self());
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  frames(5);
  EXPECT_EQ(game_->clock().time_scale(), 0.0f);
  EXPECT_TRUE(pause->active_self());
}

// Every screen of the game in windows of the shapes phones and tablets
// have: each drawn (not blank) at the window's size, with every touch
// target wholly inside the picture and clear of the others.
TEST_F(WindowTest, EveryScreenFitsEveryPhoneShape) {
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{2400, 1080}, Shape{2340, 1080}, Shape{1600, 720},
                            Shape{1280, 720}, Shape{1024, 768}}) {
    const std::string size = std::to_string(shape.w) + "x" + std::to_string(shape.h);
    window_.reset();
    open(kSource / "assets", "MainMenu", false, shape.w, shape.h);
    for (const std::string& scene : game_->build_list()) {
      SCOPED_TRACE(scene + " at " + size);
      ASSERT_EQ(game_->load_scene_now(scene), "");
      const Picture p = frames(3);
      ASSERT_EQ(p.width, shape.w);
      ASSERT_EQ(p.height, shape.h);
      save(p, "fit_" + scene + "_" + size);
      EXPECT_LT(share_of_commonest_colour(p), 0.9) << "the screenshot is all one colour";
      const LayoutReport layout = check_layout(*game_);
      EXPECT_FALSE(layout.targets.empty());
      for (const LayoutTarget* t : layout.cut()) ADD_FAILURE() << t->path << " is cut";
      for (const auto& [a, b] : layout.overlaps) ADD_FAILURE() << a << " overlaps " << b;
    }
  }
}

// The back key (Escape on the desktop, a phone's back button) pauses a
// level and closes the pause again, and goes back in the menus.
TEST_F(WindowTest, TheBackKeyPausesALevelAndGoesBackInTheMenus) {
  open(kSource / "assets", "GamePlay");
  frames(3);
  ASSERT_EQ(WidgetDriver::click(*game_, "Canvas/StoryDialog/StoryOK"), "");
  frames(3);
  ASSERT_EQ(WidgetDriver::click(*game_, "Canvas/MissionDialog/MissionOK"), "");
  frames(5);
  ASSERT_EQ(game_->clock().time_scale(), 1.0f);
  GameObject* pause = game_->find_by_path("Canvas/PauseDialog");
  key(SDLK_ESCAPE, true);
  key(SDLK_ESCAPE, false);
  frames(2);
  EXPECT_TRUE(pause->active_self());
  EXPECT_EQ(game_->clock().time_scale(), 0.0f);
  SDL_Event back{};
  back.type = SDL_KEYDOWN;
  back.key.windowID = SDL_GetWindowID(window_->sdl_window());
  back.key.state = SDL_PRESSED;
  back.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  back.key.keysym.sym = SDLK_AC_BACK;
  push(back);
  frames(2);
  EXPECT_FALSE(pause->active_self());
  EXPECT_EQ(game_->clock().time_scale(), 1.0f);

  ASSERT_EQ(game_->load_scene_now("LevelSelection"), "");
  frames(2);
  key(SDLK_ESCAPE, true);
  key(SDLK_ESCAPE, false);
  for (int i = 0; i < 120 && game_->active_scene_name() != "MainMenu"; ++i) frames(1);
  EXPECT_EQ(game_->active_scene_name(), "MainMenu");
}

// The first fight (the shipped level 4) in the window at a phone's shape
// and at 16:9: the red crosshair over a sentry, the hit marker the frame a
// shot lands, the red edges and the arrow when he fires back, each checked in
// the drawn pixels and kept as a picture.
TEST_F(WindowTest, TheFirstFightReadsOnScreen) {
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{1280, 720}, Shape{2400, 1080}}) {
    const std::string size = std::to_string(shape.w) + "x" + std::to_string(shape.h);
    SCOPED_TRACE(size);
    window_.reset();
    open(kSource / "assets", "MainMenu", false, shape.w, shape.h);
    game_->settings().set("CurrentLevel", 3);
    ASSERT_EQ(game_->load_scene_now("GamePlay"), "");
    // Played without drawing (the simulation never waits for it): only
    // the moments pictured are drawn, each in a frame where time stands.
    SceneRenderer& renderer = game_->service<SceneRenderer>();
    auto step_until = [&](auto done, int limit, float dt = 0.05f) {
      renderer.attach(nullptr);
      for (int i = 0; i < limit && !done(); ++i) {
        window_->pump_events();
        game_->step(dt);
      }
      renderer.attach(window_.get());
      return done();
    };
    auto drawn = [&] {
      Picture p;
      window_->pump_events();
      game_->step(0);
      p.rgba = window_->read_pixels(p.width, p.height);
      window_->present();
      return p;
    };
    auto active = [&](const char* path) {
      return game_->find_by_path(path)->active_in_hierarchy();
    };
    // At a point of a widget's rectangle (fractions of it from its
    // bottom-left corner): where its art draws.
    auto pixel = [&](const Picture& p, const char* path, float fx = 0.5f, float fy = 0.5f) {
      const Rect r = game_->find_by_path(path)->get_component<RectTransform>()->screen_rect();
      const Vec2 at = r.min + r.size * Vec2(fx, fy);
      return p.at(static_cast<int>(at.x), p.height - 1 - static_cast<int>(at.y));
    };
    frames(2);
    ASSERT_EQ(WidgetDriver::click(*game_, "Canvas/MissionDialog/MissionOK"), "");
    ASSERT_TRUE(step_until([&] { return active("Canvas/PlayerControls/SelectGun"); }, 300));
    VirtualInput& input = game_->service<VirtualInput>();
    input.set_axis("Vertical1", 1);
    ASSERT_TRUE(step_until([&] { return active("Canvas/ZoneDialog"); }, 600));
    ASSERT_EQ(WidgetDriver::click(*game_, "Canvas/ZoneDialog/Close"), "");
    GameObject* objective = game_->find_by_path("GameController");
    ASSERT_NE(objective, nullptr);
    ASSERT_TRUE(step_until(
        [&] { return !game_->find_by_path("Levels/Level3/MissionStart")->active_self(); }, 600));
    input.set_axis("Vertical1", 0);
    // Closer in, within the sentries' reach, the crosshair over the first.
    GameObject* soldier = game_->find_by_path("Player");
    soldier->transform().set_position(soldier->transform().position() + Vec3(-0.6f, 0, 6));
    ASSERT_EQ(WidgetDriver::click(*game_, "Canvas/PlayerControls/SelectGun"), "");
    frames(1);
    ASSERT_EQ(WidgetDriver::click(*game_, "Canvas/PlayerControls/WeaponWheel/Slot0"), "");
    const Picture aimed = frames(6);
    save(aimed, "fight_crosshair_" + size);
    const std::uint8_t* c = pixel(aimed, "Canvas/PlayerControls/CrossHair", 0.5f, 0.76f);
    EXPECT_GT(c[0], 150) << "a red stroke over the sentry";
    EXPECT_LT(c[1], 110);

    ASSERT_EQ(WidgetDriver::press(*game_, "Canvas/PlayerControls/Fire"), "");
    ASSERT_TRUE(step_until([&] { return active("Canvas/HUD/HitMarker"); }, 300, 1.0f / 60));
    const Picture hit = drawn();
    save(hit, "fight_hit_" + size);
    const std::uint8_t* m = pixel(hit, "Canvas/HUD/HitMarker", 0.297f, 0.297f);
    EXPECT_GT(m[0] + m[1] + m[2], 600) << "a white mark of the hit marker";
    WidgetDriver::release(*game_);

    ASSERT_TRUE(step_until([&] { return active("Canvas/HUD/DamageArrow"); }, 1200, 1.0f / 60));
    const Picture hurt = drawn();
    save(hurt, "fight_damage_" + size);
    const std::uint8_t* a = pixel(hurt, "Canvas/HUD/DamageArrow");
    EXPECT_GT(a[0], 150);
    EXPECT_LT(a[1], 90);
    const std::uint8_t* edge = pixel(hurt, "Canvas/HUD/Vignette", 0.99f, 0.5f);
    EXPECT_GT(edge[0], edge[2] + 40) << "the right edge is tinted red";
  }
}

// Brightness (0..765) of the pixel under a world point.
int brightness_at(const Picture& p, const Vec3& world) {
  const Vec3 s = Camera::main()->world_to_screen_point(world);
  const int x = static_cast<int>(s.x), row = p.height - 1 - static_cast<int>(s.y);
  if (x < 0 || x >= p.width || row < 0 || row >= p.height) return -1;
  const std::uint8_t* c = p.at(x, row);
  return c[0] + c[1] + c[2];
}

// The sun's shadow falls on the ground beside a box, away from the sun; the
// faces turned from the sun keep their shape in the light from sky and
// ground; the sky is a gradient from the horizon up.
TEST_F(WindowTest, SunlightShadowAndSky) {
  open(kSource / "assets", (kRenderScenes / "LightAndShadow.json").string());
  const Picture p = frames(3);
  save(p, "LightAndShadow");
  const Vec3 light = game_->find("Sun")->transform().forward();
  // The shadow of the box's top centre (2 m up), and a point as far on the
  // sunny side.
  const Vec3 shade = Vec3(0, 2, 0) + light * (2 / -light.y);
  const Vec3 sunny(-shade.x, 0, -shade.z);
  const int dark = brightness_at(p, shade), lit = brightness_at(p, sunny);
  ASSERT_GT(dark, 0);
  ASSERT_GT(lit, 0);
  EXPECT_LT(dark, lit * 0.75) << "the ground in the box's shadow is darker";
  // The top takes the sun; the front, square to it, only the light of sky
  // and ground, yet is not black.
  const int front = brightness_at(p, Vec3(0, 1, -1.01f));
  const int top = brightness_at(p, Vec3(0, 2.01f, 0));
  EXPECT_GT(top, front + 60);
  EXPECT_GT(front, 40);

  // Looking up: deeper blue overhead than at the horizon.
  game_->find("Main Camera")->transform().set_euler_angles(Vec3(-20, 0, 0));
  const Picture sky = frames(2);
  save(sky, "LightAndShadow_sky");
  const std::uint8_t* overhead = sky.at(sky.width / 2, 0);
  const std::uint8_t* horizon = sky.at(sky.width / 2, sky.height / 2 + 10);
  EXPECT_LT(overhead[0] + 20, horizon[0]) << "the zenith is less red than the horizon";
  EXPECT_GT(share_of_commonest_colour(sky), 0.0);
  EXPECT_LT(share_of_commonest_colour(sky), 0.2) << "the sky is not one flat colour";
}

// A shape whose colour is partly see-through shows the ground behind it
// and throws no shadow, as the levels' rings and marks on the road do.
TEST_F(WindowTest, SeeThroughShapesShowWhatLiesBehind) {
  open(kSource / "assets", (kRenderScenes / "LightAndShadow.json").string());
  const Vec3 light = game_->find("Sun")->transform().forward();
  const Vec3 shade = Vec3(0, 2, 0) + light * (2 / -light.y);
  const Vec3 top(0, 2.01f, 0);
  auto redness = [](const Picture& p, const Vec3& at) {
    const Vec3 s = Camera::main()->world_to_screen_point(at);
    const std::uint8_t* c = p.at(static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y));
    return c[0] - c[2];
  };
  const Picture solid = frames(3);
  MeshRenderer* box = game_->find("Box")->get_component<MeshRenderer>();
  box->color.w = 0.3f;
  const Picture glass = frames(2);
  save(glass, "SeeThrough");
  EXPECT_LT(redness(glass, top), redness(solid, top) / 2) << "the grey ground shows through";
  EXPECT_GT(redness(glass, top), 10) << "tinted by the shape";
  EXPECT_GT(brightness_at(glass, shade), brightness_at(solid, shade) + 40) << "and no shadow";
}

// A burst at the camera's lens is not drawn over the view, and a huge
// particle a few metres away covers no more than a third of the screen's
// height.
TEST_F(WindowTest, NoEffectFillsTheScreen) {
  open(kSource / "assets", (kRenderScenes / "BurstAtCamera.json").string());
  const Picture p = frames(30);
  save(p, "BurstAtCamera");
  ASSERT_GT(game_->find("AtTheLens")->get_component<ParticleSystem>()->particle_count(), 50);
  int red = 0;
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
    red += p.rgba[i] > p.rgba[i + 1] + 120 && p.rgba[i] > p.rgba[i + 2] + 120;
  const double share = static_cast<double>(red) / (static_cast<double>(p.width) * p.height);
  EXPECT_GT(share, 0.01) << "the near particles are drawn";
  EXPECT_LT(share, 0.2);
}

// The shipped level in play, as the player sees it: level 1 on the road,
// and level 4 at the enemy camp with both sides firing.
TEST_F(WindowTest, ShippedLevelsInPlay) {
  open(kSource / "assets", "MainMenu");
  ASSERT_EQ(testing::start_level(*game_, *window_, 0), "");
  VirtualInput& input = game_->service<VirtualInput>();
  input.set_axis("Vertical1", 1);
  frames(90);
  input.set_axis("Vertical1", 0);
  const Picture road = frames(2);
  save(road, "GamePlay_level1_play");
  EXPECT_LT(share_of_commonest_colour(road), 0.5);

  // Level 4: at the sentries, firing up the road as they fire back.
  ASSERT_EQ(testing::start_level(*game_, *window_, 3), "");
  ASSERT_EQ(testing::arm_at_camp(*game_, *window_), "");
  input.set_axis("Vertical1", 1);
  ASSERT_EQ(WidgetDriver::press(*game_, "Canvas/PlayerControls/Fire"), "");
  const Picture fight = frames(60);
  save(fight, "GamePlay_level4_fight");
  EXPECT_LT(share_of_commonest_colour(fight), 0.5);
  const DrawList& drawn = game_->service<SceneRenderer>().last_frame();
  EXPECT_FALSE(drawn.additive_particles.empty()) << "tracers and flashes";
  WidgetDriver::release(*game_);
  input.set_axis("Vertical1", 0);

  // Level 5: the enemy car bursts under fire, and its wreck burns on after
  // the car has gone.
  ASSERT_EQ(testing::start_level(*game_, *window_, 4), "");
  ASSERT_EQ(testing::arm_at_camp(*game_, *window_), "");
  ASSERT_EQ(WidgetDriver::press(*game_, "Canvas/PlayerControls/Fire"), "");
  input.set_axis("Vertical1", 0.4f);
  for (int i = 0; i < 30 * 20 && !game_->find("Blast"); ++i)
    testing::window_frame(*game_, *window_, 1.0f / 30);
  ASSERT_NE(game_->find("Blast"), nullptr) << "the car was not destroyed";
  input.set_axis("Vertical1", 0);
  WidgetDriver::release(*game_);
  save(frames(12), "GamePlay_level5_car_burst");
  game_->service<SceneRenderer>().attach(nullptr);
  for (int i = 0; i < 60 * 4; ++i) game_->step(1.0f / 60);
  game_->service<SceneRenderer>().attach(window_.get());
  EXPECT_EQ(game_->find("Blast"), nullptr);
  EXPECT_NE(game_->find("CarWreck"), nullptr);
  save(frames(2), "GamePlay_level5_wreck");
}

// The pointer is free over the level's buttons (moving it turns nothing) and
// captured while aiming, when its motion turns the view and its left button
// fires; the keys of the desktop map open the weapon wheel, take a gun and
// leave aiming, which frees it again.
TEST_F(WindowTest, PointerIsCapturedOnlyWhileAiming) {
  ASSERT_NO_FATAL_FAILURE(start_test_level());
  VirtualInput& input = game_->service<VirtualInput>();
  GameObject* camera = game_->find("Main Camera");
  GameObject* player = game_->find("Player");
  EXPECT_FALSE(window_->pointer_captured());
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
  for (int i = 1; i <= 5; ++i) mouse_motion(600 + 40 * i, 300, 40, 0);
  frames(2);
  EXPECT_EQ(input.axis("Mouse X"), 0);

  key(SDLK_TAB, true);  // the weapon wheel
  key(SDLK_TAB, false);
  frames(2);
  ASSERT_TRUE(game_->find_by_path("Canvas/PlayerControls/WeaponWheel")->active_self());
  key(SDLK_1, true);  // the uzi, aiming
  key(SDLK_1, false);
  frames(3);
  EXPECT_TRUE(window_->pointer_captured());
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
  const float yaw_before = player->transform().euler_angles().y;
  mouse_motion(640, 360, 20, 0);
  frames(2);
  const float turned = std::remainder(player->transform().euler_angles().y - yaw_before, 360.0f);
  EXPECT_NEAR(turned, 20 * 0.1f * 15, 0.5f);  // 20 pixels at 1.5 degrees a pixel
  EXPECT_NEAR(std::remainder(camera->transform().euler_angles().y - yaw_before, 360.0f), turned,
              0.5f);
  mouse_button(true, 640, 360);
  frames(2);
  EXPECT_TRUE(input.button("FireBullets"));

  key(SDLK_TAB, true);  // out of aiming, the button still down
  key(SDLK_TAB, false);
  frames(3);
  EXPECT_FALSE(window_->pointer_captured());
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
  EXPECT_FALSE(input.button("FireBullets"));
  mouse_button(false, 640, 360);
  frames(1);
  EXPECT_FALSE(input.button("FireBullets"));
}

// Without a frame rate set (the menus) frames are paced at the display's
// refresh, or 60 a second when the display does not say.
TEST(WindowPacing, FramePeriodFallsBackToTheDisplayRefresh) {
  EXPECT_DOUBLE_EQ(Window::frame_period(1.0 / 30, 144), 1.0 / 30);
  EXPECT_DOUBLE_EQ(Window::frame_period(-1, 144), 1.0 / 144);
  EXPECT_DOUBLE_EQ(Window::frame_period(0, 0), 1.0 / 60);
}

TEST_F(WindowTest, ButtonsAreDrawnFromTheSpriteAtlas) {
  open(kSource / "assets", "MainMenu");
  if (window_->sprites()->empty()) GTEST_SKIP() << "no rasterised art (scripts/setup.sh)";
  // The first button drawn with the shipped rounded art.
  GameObject* button = nullptr;
  for (Image* img : game_->find_objects_of_type<Image>())
    if (img->sprite == "button_9" && img->game_object().get_component<Button>() &&
        img->game_object().active_in_hierarchy()) {
      button = &img->game_object();
      break;
    }
  ASSERT_NE(button, nullptr);
  Image& image = *button->get_component<Image>();
  const Rect r = button->get_component<RectTransform>()->screen_rect();
  const int h = game_->service<Screen>().height();
  auto pixel = [&](const Picture& p, float x, float y) {
    return p.at(static_cast<int>(x), h - 1 - static_cast<int>(y));
  };
  // Its rounded corner lets what lies behind show, where a plain colour
  // would fill the rectangle.
  const Picture shipped = frames(3);
  const std::uint8_t* corner = pixel(shipped, r.min.x + 2, r.min.y + 2);
  const Vec4 plain = image.color * 255.0f;
  EXPECT_GT(
      std::abs(corner[0] - plain.x) + std::abs(corner[1] - plain.y) + std::abs(corner[2] - plain.z),
      20)
      << "the corner shows the plain colour";

  // A sprite of known colours and its pressed look, drawn white (untinted).
  auto solid = [](std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 16 * 16; ++i) px.insert(px.end(), {r8, g8, b8, 255});
    return px;
  };
  window_->sprites()->add("probe", 16, 16, solid(0, 255, 0), 1);
  window_->sprites()->add("probe_pressed", 16, 16, solid(0, 0, 255), 1);
  window_->sprites()->pack();
  image.sprite = "probe";
  image.color = Vec4(1);
  const float x = r.min.x + r.size.x * 0.08f, y = r.center().y;
  const Picture released = frames(2);
  const std::uint8_t* up = pixel(released, x, y);
  EXPECT_TRUE(up[0] < 30 && up[1] > 220 && up[2] < 30)
      << int(up[0]) << "," << int(up[1]) << "," << int(up[2]);
  const SDL_Point at = centre_of(button->path());
  mouse_button(true, at.x, at.y);
  const Picture held = frames(2);
  const std::uint8_t* down = pixel(held, x, y);
  EXPECT_TRUE(down[0] < 30 && down[1] < 30 && down[2] > 220)
      << int(down[0]) << "," << int(down[1]) << "," << int(down[2]);
  mouse_button(false, at.x, at.y);
  frames(1);
}

}  // namespace
}  // namespace engine
