/*
 * Passes the frame's drawing on to the attached window, if any.
 */
#include "platform/render/scene_renderer.h"

#include "platform/render/window.h"

namespace engine {

void SceneRenderer::render(Engine&) {
  if (window_) window_->draw_scene();
}

}  // namespace engine
