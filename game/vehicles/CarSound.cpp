/*
 * Picks between two sounds each frame from the length of the body's velocity, so falling or
 * sliding counts as speed too; without a body neither sound is touched.
 */
#include "game/vehicles/CarSound.h"

#include <glm/glm.hpp>

#include "platform/audio/audio_source.h"
#include "platform/physics/rigid_body.h"

ENGINE_REGISTER_COMPONENT(CarSound);

void CarSound::describe(engine::ClassBuilder<CarSound>& c) {
  c.field("idleAudio", &CarSound::idleAudio);
  c.state("myAudio", &CarSound::myAudio);
  c.field("pitch", &CarSound::pitch);
  c.field("rb", &CarSound::rb);
}

void CarSound::on_start() {
  myAudio = game_object().get_component<engine::AudioSource>();
}

void CarSound::on_update() {
  engine::RigidBody* body = rb.get();
  if (!body) return;
  const float speed = glm::length(body->velocity());
  engine::AudioSource* engine_sound = myAudio.get();
  engine::GameObject* idle = idleAudio.get();
  if (speed > 2) {
    if (engine_sound) {
      // At speed 20 this gives 20 * 0.6 / 20 + 1 = 1.6; just above 2 it starts near 1.06.
      engine_sound->set_pitch(speed * 0.6f / 20 + 1);
      engine_sound->set_mute(false);
    }
    if (idle) idle->set_active(false);
  } else {
    if (idle) idle->set_active(true);
    if (engine_sound) engine_sound->set_mute(true);
  }
}
