#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (GL
// functions through libepoxy), drawing the running scene in the last phase
// of every frame, and the window's events turned into the game's input.
//
// A frame in the window:
//
//   while (window.pump_events()) {   // input events; false once closed
//     engine.step(window.frame_seconds());
//     window.present();              // shows what phase 8 drew
//     window.wait_for_next_frame();  // pacing to the target frame rate
//   }
//
// The window owns the scene renderer service (render phase); headless runs
// never make one, and then nothing is drawn. Losing the focus releases every
// key and button and pauses a level that is being played, through the
// level's own pause operation ("PauseGame"); it stays paused on return.
// F11 (or Alt+Enter) toggles full screen. The back key (a phone's back
// button, Escape) presses the back button of the screen on top (back_key.h).
// The screen's size, density and safe area come from the window and its
// display, and follow the window when it changes.
//
// The pointer is captured (relative mouse: hidden, held in the window, its
// motion turning the view) while the player aims with the mouse
// (MouseLook::wants_pointer) and the window has the focus, and free over
// the menus, panels and dialogs otherwise.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input_mapping.h"

struct SDL_Window;

namespace engine {

class Engine;
class Font;
class GlRenderer;
class SpriteAtlas;

struct WindowOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Mission";
  // An OpenGL ES 3.0 context instead of desktop GL 3.3 core (what phones and
  // browsers offer; the same shaders run on both).
  bool gles = false;
  // The key, mouse and gamepad map; empty keeps the keyboard unmapped.
  std::filesystem::path input_map;
};

class Window {
 public:
  explicit Window(Engine& engine);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Whether a display can be opened here (SDL's video starts); `why` says
  // what failed.
  static bool display_available(std::string* why = nullptr);

  // Opens the window and its GL context and joins the engine's render
  // phase. Returns an error message, or empty on success.
  std::string open(const WindowOptions& options);
  bool is_open() const { return window_ != nullptr; }

  // Applies pending window and input events; false when the window was
  // asked to close.
  bool pump_events();
  // Shows the frame drawn in the last render phase.
  void present();
  // Real seconds since the previous call (the first call: one target
  // frame), capped so that a stall does not jump the game.
  float frame_seconds();
  // Sleeps out the rest of the frame: at the target frame rate of
  // AppSettings, or with none set (unlimited) at the display's refresh, so
  // that a menu does not spin the machine's cores drawing frames nobody sees.
  void wait_for_next_frame();
  // The frame length used: the target, else one refresh of a display of
  // `refresh_hz` (60 Hz when unknown), in seconds.
  static double frame_period(double target_seconds, int refresh_hz);

  // Captures or frees the pointer as the game now wants it (see above);
  // called at the start of every pump_events.
  void update_pointer_capture();
  bool pointer_captured() const { return mapping_.pointer_captured(); }

  void set_fullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }

  // The frame drawn in the last render phase, before present(): RGBA rows,
  // top row first.
  std::vector<std::uint8_t> read_pixels(int& width, int& height) const;
  // Writes it as a PNG; returns an error message, or empty.
  std::string screenshot(const std::filesystem::path& file) const;

  // GL draw calls of the last drawn frame.
  int draw_calls() const;
  // The GL renderer of the window; null until it is open.
  GlRenderer* renderer() const { return gl_.get(); }
  SDL_Window* sdl_window() const { return window_; }
  Font* font() const { return font_.get(); }
  // The interface art (empty when the build made none).
  SpriteAtlas* sprites() const { return sprites_.get(); }

 private:
  friend class SceneRenderer;
  void draw_scene();

  Engine& engine_;
  SDL_Window* window_ = nullptr;
  void* gl_context_ = nullptr;
  std::unique_ptr<GlRenderer> gl_;
  std::unique_ptr<Font> font_;
  std::unique_ptr<SpriteAtlas> sprites_;
  InputMapping mapping_;
  bool fullscreen_ = false;
  bool focused_ = true;
  bool hidden_ = false;  // hidden or minimised: nothing is drawn
  bool vsync_ = false;
  bool video_started_ = false;
  std::chrono::steady_clock::time_point last_frame_{};
  std::chrono::steady_clock::time_point frame_start_{};
};

}  // namespace engine
