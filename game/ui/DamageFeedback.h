#pragma once
// What getting hurt shows: a red flash at the screen's edges, an arrow on a
// ring around the crosshair pointing the way the hit came from, and, while
// health is low, the edges pulsing with a heartbeat. A hit is seen as a fall
// in the live mission's player health; where it came from is the nearest
// enemy shot in flight (bullet or missile), else the nearest enemy.
//
// The heartbeat plays from an audio source on the same object.

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

class DamageFeedback : public engine::Component {
 public:
  engine::Ref<engine::GameObject> edges;  // its children's images are the red edges
  engine::Ref<engine::GameObject> arrow;
  float arrowRadius = 170;  // reference pixels from the screen's centre
  float flashSeconds = 0.3f;
  float arrowSeconds = 1;
  float lowHealth = 25;  // below this the edges pulse
  engine::ClipPtr heartbeat;
  float heartbeatEvery = 0.9f;  // seconds
  float sourceRange = 20;       // metres: shots further away are not taken as the source

  void on_late_update() override;
  int hurt_count() const { return hurts; }

  static void describe(engine::ClassBuilder<DamageFeedback>& c);

 private:
  bool FindSource(const engine::Vec3& at, engine::Vec3& source);
  void PlaceArrow(const engine::Vec3& player, const engine::Vec3& source);

  float lastHealth = -1;
  float flashLeft = 0;
  float arrowLeft = 0;
  float beatLeft = 0;
  float pulse = 0;  // seconds of low health, for the pulse's phase
  int hurts = 0;    // falls in health seen
};
