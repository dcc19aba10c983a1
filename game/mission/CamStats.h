#pragma once
// Camera framing for one body a follow camera can be pointed at (the
// soldier, the car, the plane). GameManager.ChangeCamTarget copies all four
// values into the main camera's follow camera.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class CamStats : public engine::Component {
 public:
  float distance = 0;         // metres behind the target
  float height = 0;           // metres above the target
  float rotationDamping = 0;  // how fast the camera turns after the target
  float heightDamping = 0;    // how fast the camera follows the target's height

  static void describe(engine::ClassBuilder<CamStats>& c) {
    c.field("distance", &CamStats::distance);
    c.field("height", &CamStats::height);
    c.field("rotationDamping", &CamStats::rotationDamping);
    c.field("heightDamping", &CamStats::heightDamping);
  }
};
