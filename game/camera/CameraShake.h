#pragma once
// A continuous wobble of an object around the place where it started: a slow
// wide swing plus a fast small tremble in world x and y. The position is set
// afresh every frame, so any other movement of the object is overwritten.
// With the defaults the offset stays within about 3.5 units of the start.

#include "game/camera/Noise.h"
#include "platform/core/component.h"
#include "platform/data/registry.h"

class CameraShake : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<CameraShake>& c);

  void on_start() override;
  void on_update() override;

 private:
  engine::Ref<engine::GameObject> myTransform;  // its own object, taken at start
  engine::Vec3 initPos{0};                      // world position at start: the centre

 public:
  float bigRadius = 3;       // world units: amplitude of the slow swing
  float bigSpeed = 0.5f;     // how fast the slow swing's generators move
  float smallRadius = 0.5f;  // world units: amplitude of the fast tremble
  float smallSpeed = 2;      // how fast the fast tremble's generators move

 private:
  // Made once at start and only advanced afterwards, so a frame allocates nothing.
  Noise noiseBigX, noiseBigY;
  Noise noiseSmallX, noiseSmallY;
};
