/*
 * Turns the controller's engine power and air speed into pitch and volume through shape(), which
 * runs on enabling and on each update; disabling stops both sources.
 */
#include "platform/vehicles/aeroplane_audio.h"

#include "platform/core/game_object.h"
#include "platform/math/rotation.h"
#include "platform/vehicles/aeroplane_controller.h"

namespace engine {

void AeroplaneAudio::on_enabled() {
  shape();
}

void AeroplaneAudio::on_update() {
  shape();
}

void AeroplaneAudio::on_disabled() {
  for (AudioSource* s : {wind_source.get(), engine_source.get()})
    if (s && s->is_playing()) s->stop();
}

void AeroplaneAudio::shape() {
  const auto* plane = game_object().get_component<AeroplaneController>();
  const float power = plane ? clamp01(plane->engine_power()) : 0.0f;
  // A full speed of 0 or less reads as no wind instead of dividing by it. With the defaults, 25
  // m/s gives 0.5: pitch 1.05, volume 0.4.
  const float wind =
      plane && wind_full_speed > 0 ? clamp01(plane->air_speed() / wind_full_speed) : 0.0f;
  if (AudioSource* s = engine_source.get()) {
    s->set_pitch(lerp(engine_min_pitch, engine_max_pitch, power));
    s->set_volume(lerp(engine_min_volume, engine_max_volume, power));
    if (s->is_live() && !s->is_playing()) s->play();
  }
  if (AudioSource* s = wind_source.get()) {
    s->set_pitch(lerp(wind_min_pitch, wind_max_pitch, wind));
    s->set_volume(wind_max_volume * wind);
    if (s->is_live() && !s->is_playing()) s->play();
  }
}

}  // namespace engine
