#pragma once
// How a hostile projectile starts its flight: removal of its object asked
// for `lifetime` seconds of game time ahead, and one impulse of `speed` along
// its forward axis on its rigid body (a projectile without a body only
// waits for its removal).

namespace engine {
class Component;
}  // namespace engine

class ProjectileLaunch {
 public:
  static void Launch(engine::Component& projectile, int lifetime, float speed);
};
