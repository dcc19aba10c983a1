#include "platform/render/fade_layer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace engine {

void FadeLayer::request(float target, float seconds) {
  const double duration = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0;
  const double now = engine_.clock().time();
  update(now);  // a request that ended before now no longer delays this one
  if (requests_.empty()) {
    // Nothing runs: it starts now, from the opacity shown now.
    requests_.push_back(Request{target, duration, now, opacity_});
  } else {
    requests_.push_back(Request{target, duration});
  }
}

void FadeLayer::update(double now) {
  while (!requests_.empty()) {
    Request& r = requests_.front();
    if (r.start < 0) {
      // Chained requests start exactly when the one before ended, not on
      // the frame that noticed it.
      r.start = last_end_;
      r.from = opacity_;
    }
    const double end = r.start + r.duration;
    if (now >= end) {
      opacity_ = r.target;
      last_end_ = end;
      requests_.pop_front();
      continue;
    }
    const double k = r.duration > 0 ? (now - r.start) / r.duration : 1.0;
    opacity_ = static_cast<float>(r.from + (r.target - r.from) * std::clamp(k, 0.0, 1.0));
    return;
  }
}

void FadeLayer::animate(Engine& engine, float) {
  update(engine.clock().time());
}

}  // namespace engine
