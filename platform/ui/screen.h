#pragma once
// The size of the screen (or window) in pixels. Widgets lay out against it
// and cameras take their aspect from it. Headless runs and tests set it; the
// window code sets it from the window. Screen points have their origin at the
// bottom-left corner, x to the right and y upwards.
//
// The safe area is the part of the screen that no notch, rounded corner or
// system bar covers; canvases lay their widgets out inside it. It is the
// whole screen unless the window code (from what the display reports) or a
// test sets it, and it always lies within the screen.
//
// The dots per inch let a layout be checked in millimetres on the device:
// 0 means the display did not say, and `dpi()` then answers
// `kReferenceDpi`.

#include "platform/core/subsystem.h"
#include "platform/math/rotation.h"

namespace engine {

class Screen : public Subsystem {
 public:
  // Pixel density assumed when the display does not report one (a
  // desktop monitor's usual density).
  static constexpr float kReferenceDpi = 96.0f;

  explicit Screen(Engine&) {}
  static Screen& get();

  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 size() const { return Vec2(width_, height_); }
  // Sizes below 1 pixel are taken as 1. A safe area set before stays as
  // far as it still fits.
  void set_size(int width, int height);

  // The safe area in pixels, origin bottom-left.
  Vec2 safe_min() const;
  Vec2 safe_size() const;
  // Insets from each edge in pixels; negative insets count as 0, and insets
  // that would leave less than a pixel are shrunk.
  void set_safe_insets(float left, float right, float bottom, float top);

  float dpi() const { return dpi_ > 0 ? dpi_ : kReferenceDpi; }
  bool dpi_known() const { return dpi_ > 0; }
  // Pixels per inch; 0 or less for unknown.
  void set_dpi(float dpi) { dpi_ = dpi > 0 ? dpi : 0; }
  // A length in screen pixels, in millimetres at the screen's density.
  float millimetres(float pixels) const { return pixels / dpi() * 25.4f; }

 private:
  int width_ = 1280;
  int height_ = 720;
  float inset_left_ = 0, inset_right_ = 0, inset_bottom_ = 0, inset_top_ = 0;
  float dpi_ = 0;
};

}  // namespace engine
