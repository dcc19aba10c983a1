/*
 * Turns a helicopter's two rotors and drives its engine sound and exhaust from one shared value,
 * currentRPM, a fraction of full speed rather than a count of turns. Creation runs ControlSetup,
 * which records which parts are attached and the sound's full volume. Each update then runs
 * HelicopterRotor if both rotors were found: it moves currentRPM towards the target and derives
 * rotation, pitch, volume and particles from it.
 */
#include "game/vehicles/AH_AnimationHelper.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/particles/particle_system.h"

ENGINE_REGISTER_COMPONENT(AH_AnimationHelper);

namespace {
// Degrees per second of a rotor at full speed.
constexpr float kFullSpeed = 1460;
}  // namespace

void AH_AnimationHelper::describe(engine::ClassBuilder<AH_AnimationHelper>& c) {
  c.field("mainRotor", &AH_AnimationHelper::mainRotor);
  c.field("tailRotor", &AH_AnimationHelper::tailRotor);
  c.field("helicopterSound", &AH_AnimationHelper::helicopterSound);
  c.field("exhaustParticles", &AH_AnimationHelper::exhaustParticles);
  c.state("main", &AH_AnimationHelper::main);
  c.field("targetRPM", &AH_AnimationHelper::targetRPM);
  c.field("engineOn", &AH_AnimationHelper::engineOn);
  c.field("useAcceleration", &AH_AnimationHelper::useAcceleration);
  c.field("currentRPM", &AH_AnimationHelper::currentRPM);
  c.state("disableAudio", &AH_AnimationHelper::disableAudio);
  c.state("disableParticles", &AH_AnimationHelper::disableParticles);
  c.state("clampedRPM", &AH_AnimationHelper::clampedRPM);
  c.state("accelerationRate", &AH_AnimationHelper::accelerationRate);
  c.state("initialVolume", &AH_AnimationHelper::initialVolume);
  c.state("hasRotors", &AH_AnimationHelper::hasRotors);
  c.op("ControlSetup", &AH_AnimationHelper::ControlSetup);
  c.op("HelicopterRotor", &AH_AnimationHelper::HelicopterRotor);
}

void AH_AnimationHelper::on_created() {
  if (engine::ParticleSystem* exhaust = exhaustParticles.get()) main = exhaust->main();
  // Fraction of full speed gained or lost per second, so a spin-up from 0 to 1 takes 5 s.
  accelerationRate = 0.2f;
  ControlSetup();
}

void AH_AnimationHelper::ControlSetup() {
  hasRotors = true;
  if (!mainRotor) {
    hasRotors = false;
    engine::Log::warning(game_object().name() +
                         ": the rotors will not turn because no main rotor transform is attached");
  }
  if (!tailRotor) {
    hasRotors = false;
    engine::Log::warning(game_object().name() +
                         ": the rotors will not turn because no tail rotor transform is attached");
  }
  disableParticles = !exhaustParticles;
  if (engine::AudioSource* sound = helicopterSound.get()) {
    // Taken before HelicopterRotor scales the volume; running set-up again mid-flight would make
    // the scaled value the new full level.
    initialVolume = sound->volume();
    disableAudio = false;
  } else {
    disableAudio = true;
  }
}

void AH_AnimationHelper::on_update() {
  if (hasRotors) HelicopterRotor();
}

void AH_AnimationHelper::HelicopterRotor() {
  engine::AudioSource* sound = disableAudio ? nullptr : helicopterSound.get();
  engine::ParticleSystem* exhaust = disableParticles ? nullptr : exhaustParticles.get();
  engine::GameObject* main_rotor = mainRotor.get();
  engine::GameObject* tail_rotor = tailRotor.get();
  if (!main_rotor || !tail_rotor) return;  // a rotor was removed since set-up

  // Stopped: engine off and either already still or not spinning down.
  if (!engineOn && (currentRPM <= 0 || !useAcceleration)) {
    if (exhaust && exhaust->is_playing()) exhaust->stop();
    if (sound) sound->stop();
    // Leaves before any rotation, so without acceleration the rotors halt at once and currentRPM
    // keeps its last value.
    return;
  }

  // Maps a target of 0..1 onto 0.3..1, so a running engine idles at 0.3; a target of 0.5 gives
  // 0.65.
  clampedRPM = std::clamp(targetRPM * 0.7f + 0.3f, 0.3f, 1.0f);
  const float dt = engine::Time::delta_time();
  if (!useAcceleration) {
    currentRPM = clampedRPM;
  } else if (engineOn && currentRPM <= clampedRPM) {
    currentRPM = std::min(currentRPM + accelerationRate * dt, clampedRPM);
  } else {
    // Reached when the engine is off, or on but above the target; the lower bound of 0 lets the
    // stopped test above succeed.
    currentRPM = std::clamp(currentRPM - accelerationRate * dt, 0.0f, 1.0f);
  }

  const float turn = kFullSpeed * currentRPM * dt;
  main_rotor->transform().rotate_local({0, -turn, 0});
  tail_rotor->transform().rotate_local({turn, 0, 0});

  if (sound) {
    if (!sound->is_playing()) sound->play();
    sound->set_pitch(currentRPM + 0.1f);
    // The factor 3.333 brings the sound to full volume at about idle speed, 0.3; at 0.15 it plays
    // at half of initialVolume.
    sound->set_volume(std::clamp(initialVolume * std::clamp(currentRPM * 3.333f, 0.0f, 1.0f), 0.0f,
                                 initialVolume));
  }
  if (exhaust) {
    if (exhaust->is_stopped()) exhaust->play();
    // At half speed this gives a start speed of 2 and at most 50 particles.
    main.start_speed = currentRPM * 4;
    main.max_particles = static_cast<int>(std::floor(currentRPM * 100));
    exhaust->main().start_speed = main.start_speed;
    exhaust->main().max_particles = main.max_particles;
  }
}
