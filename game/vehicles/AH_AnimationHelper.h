#pragma once
// A helicopter's rotors: the main rotor spins about its own Y axis, the tail
// rotor about its own X axis, at up to 1460 degrees per second. The speed
// follows `targetRPM` mapped into 0.3..1 while the engine runs, at once or
// (with useAcceleration) changing by 0.2 of full speed per second; with the
// engine off and useAcceleration set the rotors spin down to a stop. The
// engine sound's pitch and volume and the exhaust's speed and particle count
// follow the rotor speed. A helicopter missing either rotor does nothing.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/particles/particle_settings.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine

class AH_AnimationHelper : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<AH_AnimationHelper>& c);

  void on_created() override;
  void on_update() override;

  // Checks which parts are set; warns about a missing rotor.
  void ControlSetup();
  // One frame of rotor animation.
  void HelicopterRotor();

  engine::Ref<engine::GameObject> mainRotor;
  engine::Ref<engine::GameObject> tailRotor;
  engine::Ref<engine::AudioSource> helicopterSound;      // optional
  engine::Ref<engine::ParticleSystem> exhaustParticles;  // optional
  engine::ParticleMainSettings main;                     // the exhaust's, as created
  float targetRPM = 0;                                   // 0..1
  bool engineOn = false;
  bool useAcceleration = false;
  float currentRPM = 0;  // 0..1, the rotor speed now

 private:
  bool disableAudio = false;
  bool disableParticles = false;
  float clampedRPM = 0;
  float accelerationRate = 0;  // of full speed per second
  float initialVolume = 0;
  bool hasRotors = false;
};
