#include "platform/render/window.h"

#include <SDL.h>
#include "platform/render/gl.h"

#include <algorithm>
#include <thread>

#include "platform/camera/mouse_look.h"
#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/input/input_event.h"
#include "platform/input/sdl_input.h"
#include "platform/input/virtual_input.h"
#include "platform/render/drawn_poses.h"
#include "platform/render/font.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/png_file.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/sprite_atlas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/pointer_event.h"
#include "platform/ui/back_key.h"
#include "platform/ui/screen.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>

// Leak checking at exit (sanitizer builds). The GL driver is unloaded before
// the checker runs, which then sees the driver's own buffers as leaks it can
// neither trace nor suppress: the driver's libraries are kept loaded instead
// (pin_gl_driver). SDL's session-bus connection keeps a buffer to the end.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace {

int pin_loaded_library(dl_phdr_info* info, std::size_t, void*) {
  const char* name = info->dlpi_name;
  if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libGLX_mesa") ||
               std::strstr(name, "libLLVM")))
    dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

void pin_gl_driver() {
  dl_iterate_phdr(pin_loaded_library, nullptr);
}

}  // namespace
#else
namespace {
void pin_gl_driver() {}
}  // namespace
#endif

namespace engine {

Window::Window(Engine& engine) : engine_(engine) {}

Window::~Window() {
  if (auto* r = engine_.find_service<SceneRenderer>()) r->attach(nullptr);
  if (gl_context_) {
    SDL_GL_MakeCurrent(window_, gl_context_);
    gl_.reset();
    SDL_GL_DeleteContext(gl_context_);
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

namespace {

bool draws_nowhere(const char* driver) {
  const std::string_view d = driver ? driver : "";
  return d == "dummy" || d == "offscreen";
}

// Starts SDL's video on a driver that shows a window. A busy X server now
// and then refuses a connection (SDL then falls back to a driver that draws
// nowhere), so a few tries are made before giving up.
bool start_video(std::string* why) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) SDL_Delay(100);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (why) *why = SDL_GetError();
      continue;
    }
    if (!draws_nowhere(SDL_GetCurrentVideoDriver())) return true;
    if (why)
      *why = std::string("the video driver draws nowhere (") + SDL_GetCurrentVideoDriver() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return false;
}

}  // namespace

namespace {

// The screen's size, density and safe area from the window and its display:
// the part of the window that the display's usable bounds (without system
// bars, notches where the platform reports them) cover is where the
// canvases lay out.
// The drawable's size (it differs from the window's on screens that
// scale), the display's density and the safe area, fed to the engine as an
// input event so that a recording keeps it.
void describe_screen(SDL_Window* window, Engine& engine, InputMapping& mapping) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  InputEvent e;
  e.kind = InputEvent::Kind::ScreenSize;
  e.value = Vec2(static_cast<float>(w), static_cast<float>(h));
  const int display = SDL_GetWindowDisplayIndex(window);
  float ddpi = 0;
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0) e.amount = ddpi;
  SDL_Rect usable{};
  int wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetWindowPosition(window, &wx, &wy);
  SDL_GetWindowSize(window, &ww, &wh);
  // A window dragged partly off its display is not a notch: only insets of
  // a window that fills its display (full screen, a phone) count.
  const bool fills_display =
      (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
  if (fills_display && display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 &&
      ww > 0 && wh > 0 && usable.w > 0 && usable.h > 0) {
    // Window units to drawable pixels (high-density displays differ).
    const float sx = static_cast<float>(w) / static_cast<float>(ww);
    const float sy = static_cast<float>(h) / static_cast<float>(wh);
    e.insets = Vec4(static_cast<float>(std::max(0, usable.x - wx)) * sx,
                    static_cast<float>(std::max(0, (wx + ww) - (usable.x + usable.w))) * sx,
                    static_cast<float>(std::max(0, (wy + wh) - (usable.y + usable.h))) * sy,
                    static_cast<float>(std::max(0, usable.y - wy)) * sy);
  }
  apply_input_event(engine, mapping, e);
}

}  // namespace

bool Window::display_available(std::string* why) {
  if (!start_video(why)) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

std::string Window::open(const WindowOptions& options) {
  std::string why;
  // A phone's back button comes to the game as a key (SDL_SCANCODE_AC_BACK)
  // instead of closing it.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (!start_video(&why)) return "no display: " + why;
  // What an earlier window left in the queue (its focus loss as it closed)
  // is not about this one, whose id may well be the same.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::warning(std::string("no gamepads: ") + SDL_GetError());
  video_started_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
  gl_context_ = SDL_GL_CreateContext(window_);
  if (!gl_context_)
    return std::string(options.gles ? "no OpenGL ES 3.0 context: "
                                    : "no OpenGL 3.3 core context: ") +
           SDL_GetError();
  SDL_GL_MakeCurrent(window_, gl_context_);
  pin_gl_driver();
  vsync_ = SDL_GL_SetSwapInterval(1) == 0;

  gl_ = std::make_unique<GlRenderer>();
  if (std::string error = gl_->init(options.gles); !error.empty()) return error;
  font_ = std::make_unique<Font>();
  if (std::string error = font_->open(Font::find_default_font()); !error.empty())
    Log::warning("texts are not drawn: " + error);
  // The art rasterised at twice the reference size for screens that show
  // the interface more than half as large again.
  {
    const float scale = std::min(options.width / 1280.0f, options.height / 720.0f);
    const bool big = scale > 1.5f;
    sprites_ = std::make_unique<SpriteAtlas>();
    if (sprites_->load(SpriteAtlas::build_art_folder(big), big ? 2.0f : 1.0f) == 0)
      Log::info("no interface art in " + SpriteAtlas::build_art_folder(big).string() +
                ": widgets show plain colours");
  }
  if (!options.input_map.empty())
    if (std::string error = mapping_.load_file(options.input_map); !error.empty())
      Log::warning(error);
  open_sdl_gamepads();

  describe_screen(window_, engine_, mapping_);
  engine_.service<DrawnPoses>();
  engine_.service<SceneRenderer>().attach(this);
  Log::info(std::string("window: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
            ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return {};
}

void Window::draw_scene() {
  // Nobody sees a hidden or minimised window: the game goes on, undrawn.
  if (!gl_ || !window_ || hidden_) return;
  SDL_GL_MakeCurrent(window_, gl_context_);
  auto& r = engine_.service<SceneRenderer>();
  DrawList& list = r.list();
  build_draw_list(engine_, font_ && font_->is_open() ? font_.get() : nullptr, list, sprites_.get());
  gl_->draw(list, font_.get(), sprites_.get());
}

int Window::draw_calls() const {
  return gl_ ? gl_->draw_calls() : 0;
}

void Window::update_pointer_capture() {
  if (!window_) return;
  const bool wanted = focused_ && MouseLook::wants_pointer(engine_);
  if (wanted == mapping_.pointer_captured()) return;
  // As input events, so that a recording of the session keeps them.
  InputEvent e;
  if (wanted) {
    // A press that was on a widget ends there; its release comes captured.
    if (engine_.service<EventSystem>().is_down(PointerEvent::kMousePointer)) {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      const float h = static_cast<float>(engine_.service<Screen>().height());
      e.kind = InputEvent::Kind::PointerUp;
      e.pointer = PointerEvent::kMousePointer;
      e.value = Vec2(static_cast<float>(x), h - static_cast<float>(y));
      apply_input_event(engine_, mapping_, e);
    }
  } else {
    // The left button held as a key while captured is let go: released
    // free, it would reach the widgets instead.
    e.kind = InputEvent::Kind::Key;
    e.name = "Mouse Left";
    e.down = false;
    apply_input_event(engine_, mapping_, e);
  }
  SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE);
  // Motion still queued from before the switch belongs to the old mode.
  SDL_FlushEvent(SDL_MOUSEMOTION);
  mapping_.set_pointer_captured(wanted);
}

bool Window::pump_events() {
  update_pointer_capture();
  bool open = true;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) open = false;
    if (ev.type == SDL_KEYDOWN && !ev.key.repeat &&
        (ev.key.keysym.sym == SDLK_F11 ||
         (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)))) {
      set_fullscreen(!fullscreen_);
      continue;
    }
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
    handle_sdl_event(ev, engine_, mapping_);
    if (ev.type == SDL_WINDOWEVENT) {
      const auto e = ev.window.event;
      if (e == SDL_WINDOWEVENT_HIDDEN || e == SDL_WINDOWEVENT_MINIMIZED) hidden_ = true;
      if (e == SDL_WINDOWEVENT_SHOWN || e == SDL_WINDOWEVENT_RESTORED ||
          e == SDL_WINDOWEVENT_EXPOSED || e == SDL_WINDOWEVENT_MAXIMIZED)
        hidden_ = false;
    }
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
      focused_ = true;
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
      focused_ = false;
    if (ev.type == SDL_WINDOWEVENT && window_ &&
        (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         ev.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED))
      describe_screen(window_, engine_, mapping_);
  }
  return open;
}

void Window::present() {
  if (window_ && !hidden_) SDL_GL_SwapWindow(window_);
}

float Window::frame_seconds() {
  const auto now = std::chrono::steady_clock::now();
  frame_start_ = now;
  const double target = engine_.service<AppSettings>().target_frame_seconds();
  double dt = target > 0 ? target : 1.0 / 60;
  if (last_frame_.time_since_epoch().count() != 0)
    dt = std::chrono::duration<double>(now - last_frame_).count();
  last_frame_ = now;
  return static_cast<float>(std::clamp(dt, 1e-4, 0.1));
}

double Window::frame_period(double target_seconds, int refresh_hz) {
  if (target_seconds > 0) return target_seconds;
  return refresh_hz > 0 ? 1.0 / refresh_hz : 1.0 / 60;
}

void Window::wait_for_next_frame() {
  SDL_DisplayMode mode{};
  const int refresh =
      window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
  const double period =
      frame_period(engine_.service<AppSettings>().target_frame_seconds(), refresh);
  // A swap that waits for the display (vsync) has already spent most of the
  // period; the sleep then only covers a swap that returned at once (some
  // drivers and virtual displays never wait), a little short of the period
  // so as not to miss the next refresh.
  const double slack = vsync_ && !hidden_ ? 0.0015 : 0.0;
  std::this_thread::sleep_until(frame_start_ + std::chrono::duration<double>(period - slack));
}

void Window::set_fullscreen(bool on) {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
}

std::vector<std::uint8_t> Window::read_pixels(int& width, int& height) const {
  width = height = 0;
  if (!window_ || !gl_) return {};
  SDL_GL_MakeCurrent(window_, gl_context_);
  SDL_GL_GetDrawableSize(window_, &width, &height);
  std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<std::uint8_t> rows(bottom_up.size());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(bottom_up.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride,
                rows.data() + static_cast<std::size_t>(y) * stride);
  return rows;
}

std::string Window::screenshot(const std::filesystem::path& file) const {
  int w = 0, h = 0;
  const std::vector<std::uint8_t> pixels = read_pixels(w, h);
  return write_png(file, w, h, pixels);
}

}  // namespace engine
