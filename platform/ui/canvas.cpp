#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/screen.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas);

float Canvas::scale_factor() const {
  const Vec2 screen = engine().service<Screen>().safe_size();
  // A zero or negative reference size in a scene file would divide by zero;
  // such a canvas is drawn unscaled.
  if (!(reference_resolution.x > 0) || !(reference_resolution.y > 0)) return 1;
  if (fit_inside)
    return std::min(screen.x / reference_resolution.x, screen.y / reference_resolution.y);
  const float match = std::clamp(match_width_or_height, 0.0f, 1.0f);
  const float log_w = std::log2(screen.x / reference_resolution.x);
  const float log_h = std::log2(screen.y / reference_resolution.y);
  return std::exp2(log_w + (log_h - log_w) * match);
}

}  // namespace engine
