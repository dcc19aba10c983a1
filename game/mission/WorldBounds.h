#pragma once
// Keeps the body the player controls (the soldier, the car, the plane or the
// robot) over the level's ground.
//
// The play area is a box standing on the ground: `size` wide (x) and long
// (z) around `center`, and `size.y` high above it. While the body is outside
// it, the `warning` widget tells the player to turn back; after
// `turnBackTime` seconds outside, the body is put back just inside the edge
// it crossed, level and facing the middle of the area, with its speed kept
// along its new heading (a plane flies on, back in). Past the area by
// `hardMargin` metres, or below `floor`, it is put back at once, so that
// nothing ever leaves the ground (the area and its margin must lie over it).
//
// Runs on the fixed step, in scaled game time, so a paused level neither
// counts down nor moves anything.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

class WorldBounds : public engine::Component {
 public:
  engine::Vec3 center{0};             // world: the middle of the area, at ground height
  engine::Vec3 size{500, 150, 1200};  // metres: width (x), height above center (y), length (z)
  float hardMargin = 50;              // metres past the area: put back at once
  float floor = -2;                   // world y below which a body is put back at once
  float turnBackTime = 3;             // seconds outside before the put-back
  float inset = 10;                   // metres inside the edge where a body is put back
  engine::Ref<engine::GameObject> warning;  // shown while the body is outside

  // Whether a point lies in the area (its own box above the floor, not the
  // margin).
  bool Contains(const engine::Vec3& p) const;
  // Puts `body` back inside at once, as the time-out does.
  void PutBack(engine::GameObject& body);

  void on_fixed_update() override;
  void on_disabled() override;

  static void describe(engine::ClassBuilder<WorldBounds>& c);

 private:
  float outsideTime = 0;  // seconds the active body has been outside
  int putBacks = 0;       // times a body was put back in this scene
  void show_warning(bool shown);
};
