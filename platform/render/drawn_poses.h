#pragma once
// Where moving bodies are drawn between fixed steps. Physics moves bodies
// only in fixed steps (50 a second), so a window drawing 60 or 144 frames a
// second would show them jerk. This service remembers the poses of the last
// two steps of every body with `interpolate` set, and the renderer draws each
// such body between them, by the fraction of a step the clock has run past
// the last one: motion is smooth at any frame rate, one step behind the
// simulation.
//
// A body that code moved since the last step (a teleport, a respawn) is drawn
// where it is. Reading only: nothing here changes the scene.

#include <unordered_map>

#include "platform/core/handle.h"
#include "platform/core/subsystem.h"
#include "platform/math/rotation.h"

namespace engine {

class GameObject;

class DrawnPoses : public Subsystem {
 public:
  explicit DrawnPoses(Engine& engine) : engine_(engine) {}

  // After physics and particles in each fixed step.
  int order() const override { return 1000; }
  void fixed_step(Engine& engine, float dt) override;
  void scene_unloading(Engine&) override { poses_.clear(); }

  // The world pose to draw `object` at, if it is a tracked body; false
  // otherwise (draw its transform). `fraction` is 0..1 of a fixed step.
  bool drawn_pose(const GameObject& object, float fraction, Vec3& position, Quat& rotation) const;

 private:
  struct Pose {
    Vec3 previous_position, position;
    Quat previous_rotation, rotation;
    std::uint64_t step;  // the fixed step that last recorded it
  };
  [[maybe_unused]] Engine& engine_;
  std::unordered_map<std::uint64_t, Pose> poses_;
  std::uint64_t step_ = 0;
};

}  // namespace engine
