#pragma once
// The size of the screen (or window) in pixels. Widgets lay out against it
// and cameras take their aspect from it. Headless runs and tests set it; the
// window code sets it from the window. Screen points have their origin at the
// bottom-left corner, x to the right and y upwards.

#include "platform/core/subsystem.h"
#include "platform/math/rotation.h"

namespace engine {

class Screen : public Subsystem {
 public:
  explicit Screen(Engine&) {}
  static Screen& get();

  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 size() const { return Vec2(width_, height_); }
  // Sizes below 1 pixel are taken as 1.
  void set_size(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
  }

 private:
  int width_ = 1280;
  int height_ = 720;
};

}  // namespace engine
