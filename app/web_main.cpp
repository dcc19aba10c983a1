// The game in a browser page (the web build's executable; see
// scripts/run-web.sh and the README).
//
// The page preloads the assets into /assets and the font into the place the
// desktop looks for it. Progress is kept in /progress, which the browser
// keeps in IndexedDB: the game waits, frame by frame, until it is read in
// and the page knows whether another tab holds it, then opens the store,
// the window (a WebGL 2 canvas), the sound (started by the browser on the
// first touch or key) and the start scene, and plays one frame per
// animation frame of the page. Nothing here sleeps.

#include <emscripten.h>

#include <iostream>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/json.h"
#include "platform/data/persistent_storage.h"
#include "platform/data/settings_store.h"
#include "platform/data/shortest_number.h"
#include "platform/input/virtual_input.h"
#include "platform/render/frame_loop.h"
#include "platform/render/window.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/settings_panel.h"

namespace {

constexpr const char* kAssets = "/assets";
constexpr const char* kProgress = "/progress";

// Everything the page plays with, kept for the page's life.
struct Game {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Window> window;
};
Game game;

void report(const std::string& state) {
  // The page shows it and the browser tests wait for it.
  EM_ASM({ Module.setGameState(UTF8ToString($0)); }, state.c_str());
}

void start() {
  game.engine = std::make_unique<engine::Engine>(engine::Engine::Options{kAssets, kProgress});
  engine::Engine& e = *game.engine;
  auto& audio = e.service<engine::Audio>();
  audio.open_device();  // on failure it says why and stays silent
  audio.clips().preload_builtins();
  engine::GameSettings::apply_volume(e);

  game.window = std::make_unique<engine::Window>(e);
  engine::WindowOptions options;
  options.width = EM_ASM_INT({ return Module.canvasWidth(); });
  options.height = EM_ASM_INT({ return Module.canvasHeight(); });
  options.gles = true;
  options.input_map = std::filesystem::path(kAssets) / "input" / "desktop.json";
  if (const std::string error = game.window->open(options); !error.empty()) {
    std::cerr << "mission_game: " << error << '\n';
    report("error: " + error);
    return;
  }
  const std::string first = e.build_list().empty() ? "MainMenu" : e.build_list().front();
  if (const std::string error = e.load_scene_now(first); !error.empty()) {
    report("error: " + error);
    return;
  }
  report("playing");
  engine::run_frames(*game.window, e);
}

void wait_for_storage() {
  if (!engine::storage_ready()) return;
  emscripten_cancel_main_loop();
  start();
}

}  // namespace

// What the page (and the browser tests, which touch widgets by name as a
// player finds them on the screen) may ask the running game: a JSON text
//   {"scene": "MainMenu", "screen": [w, h], "widget": {"active": true,
//    "rect": [x, y, w, h], "position": [x, y, z], "rotation": [x, y, z]},
//    "key": 500, "read_only": false,
//    "axes": {"Vertical1": 1.0, ...}}
// with the rectangle in the screen's pixels from the top left (as the page
// lays out the canvas), "widget" for `path` (null when there is no such
// object) and "key" the stored value of `key` (either may be empty).
extern "C" EMSCRIPTEN_KEEPALIVE const char* game_query(const char* path, const char* key) {
  static std::string reply;
  engine::Json out = engine::Json::object();
  if (!game.engine) {
    out["scene"] = nullptr;
    reply = out.dump();
    return reply.c_str();
  }
  engine::Engine& e = *game.engine;
  const engine::Screen& screen = e.service<engine::Screen>();
  out["scene"] = e.active_scene_name();
  out["screen"] = {screen.width(), screen.height()};
  out["read_only"] = e.settings().read_only();
  if (path && *path) {
    const engine::GameObject* o = e.find_by_path(path);
    if (!o) {
      out["widget"] = nullptr;
    } else {
      engine::Json w = engine::Json::object();
      w["active"] = o->active_in_hierarchy();
      const engine::Vec3 at = o->transform().position();
      const engine::Vec3 turn = o->transform().euler_angles();
      w["position"] = {at.x, at.y, at.z};
      w["rotation"] = {turn.x, turn.y, turn.z};
      if (const auto* rt = o->get_component<engine::RectTransform>()) {
        const engine::Rect r = rt->screen_rect();
        w["rect"] = {r.min.x, static_cast<float>(screen.height()) - r.min.y - r.size.y, r.size.x,
                     r.size.y};
      }
      out["widget"] = std::move(w);
    }
  }
  if (key && *key) out["key"] = e.settings().get(key);
  engine::Json axes = engine::Json::object();
  for (const char* axis : {"Horizontal1", "Vertical1", "Mouse X", "Mouse Y"})
    axes[axis] = e.service<engine::VirtualInput>().axis(axis);
  out["axes"] = std::move(axes);
  reply = out.dump();
  return reply.c_str();
}

// Numbers as this build prints them (the JSON printer's doubles, the logged
// floats): the browser tests hold them to the desktop build's text.
extern "C" EMSCRIPTEN_KEEPALIVE const char* game_number_texts() {
  static std::string reply;
  engine::Json out = engine::Json::array();
  for (double d : {65.0, 299.04052734375, static_cast<double>(0.1f), 1e15, 1e-5, -2.5e-300, 5e-324,
                   1.7976931348623157e308, 0.3, 123456.789})
    out.push_back(engine::Json(d).dump());
  for (float f : {0.1f, 134217728.0f, 1e-5f, 3.4028235e38f, 65.5f, -7.25f})
    out.push_back(engine::shortest_text(f));
  reply = out.dump();
  return reply.c_str();
}

int main() {
  engine::begin_storage(kProgress);
  report("loading progress");
  emscripten_set_main_loop(wait_for_storage, 0, false);
  return 0;
}
