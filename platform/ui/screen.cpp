#include "platform/ui/screen.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace engine {

Screen& Screen::get() {
  return Engine::current().service<Screen>();
}

void Screen::set_size(int width, int height) {
  width_ = width < 1 ? 1 : width;
  height_ = height < 1 ? 1 : height;
}

void Screen::set_safe_insets(float left, float right, float bottom, float top) {
  inset_left_ = std::max(0.0f, left);
  inset_right_ = std::max(0.0f, right);
  inset_bottom_ = std::max(0.0f, bottom);
  inset_top_ = std::max(0.0f, top);
}

Vec2 Screen::safe_min() const {
  // Insets larger than the screen (a rotation, a stale report) leave at
  // least one pixel, at the edge they would have pushed to.
  const float x = std::min(inset_left_, static_cast<float>(width_ - 1));
  const float y = std::min(inset_bottom_, static_cast<float>(height_ - 1));
  return Vec2(x, y);
}

Vec2 Screen::safe_size() const {
  const Vec2 lo = safe_min();
  const float w = std::max(1.0f, static_cast<float>(width_) - lo.x - inset_right_);
  const float h = std::max(1.0f, static_cast<float>(height_) - lo.y - inset_top_);
  return Vec2(w, h);
}

}  // namespace engine
