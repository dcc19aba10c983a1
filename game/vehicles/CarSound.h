#pragma once
// A car's engine sound: its pitch rises with the car's speed (speed x 0.6 / 20
// + 1 above 2 units per second, no upper limit); at 2 or below the engine
// sound is muted and the idle sound's object is shown instead.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace engine {
class AudioSource;
class RigidBody;
}  // namespace engine

class CarSound : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<CarSound>& c);

  void on_start() override;
  void on_update() override;

  engine::Ref<engine::GameObject> idleAudio;  // plays the idle sound while shown
  engine::Ref<engine::AudioSource> myAudio;   // the engine sound, on the car's own object
  float pitch = 0;                            // carried
  engine::Ref<engine::RigidBody> rb;          // the car's body, whose speed is heard
};
