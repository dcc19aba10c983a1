#pragma once
// The render phase (8) of the frame while a window is open: gathers what the
// scene shows (draw_list.h) and draws it with GL. It reads the scene and
// never changes it. Without a window attached it does nothing, so headless
// runs draw nothing and pay nothing.

#include "platform/core/subsystem.h"
#include "platform/render/draw_list.h"

namespace engine {

class Window;

class SceneRenderer : public Subsystem {
 public:
  explicit SceneRenderer(Engine&) {}

  void attach(Window* window) { window_ = window; }
  void render(Engine& engine) override;
  // What the last frame drew.
  const DrawList& last_frame() const { return list_; }
  DrawList& list() { return list_; }

 private:
  Window* window_ = nullptr;
  DrawList list_;
};

}  // namespace engine
