#pragma once
// A smooth random signal: samples two-dimensional gradient noise along a
// diagonal line, starting at a random point and moving `speed` units along
// each axis per second of game time. Owned by CameraShake; not a component.

#include "platform/data/field_codec.h"
#include "platform/math/rotation.h"

class Noise {
 public:
  // An idle generator (speed 0 at the origin); CameraShake makes its real
  // ones when it starts.
  Noise() = default;
  // Draws the starting point from the engine's random generator (x first, then y).
  explicit Noise(float speed);

  // Advances by this frame's scaled time step and returns the next value, in
  // about -1 to 1. With speed 0 (or a zero step) the value stays the same.
  float Next();

  const engine::Vec2& Seed() const { return seed; }
  float Speed() const { return speed; }

 private:
  friend struct engine::FieldCodec<Noise>;
  engine::Vec2 seed{0};  // the current sampling point
  float speed = 0;       // units per second along each axis
};

// Printed by the scenario runner as {"seed": [x, y], "speed": s}.
template <>
struct engine::FieldCodec<Noise> {
  static const char* kind() { return "noise generator"; }
  static void read(JsonView j, Noise& v, LoadContext&) {
    if (!j.is_object() || !j.contains("seed") || !j.contains("speed"))
      detail::expected("an object with \"seed\" and \"speed\"", j);
    v.seed = detail::read_vec<2>(j["seed"]);
    v.speed = detail::read_float(j["speed"]);
  }
  static Json write(const Noise& v, SaveContext&) {
    return Json{{"seed", detail::write_vec<2>(v.seed)}, {"speed", v.speed}};
  }
};
