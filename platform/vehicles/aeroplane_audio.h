#pragma once
// The aeroplane's sound component (scene name "AeroplaneAudio"): the plane's
// wind and engine sound sources, kept sounding while the component is live
// and shaped by the flight controller on its own object.
//
// The engine's pitch and volume rise with the engine's power (from
// `engine_min_*` at idle to `engine_max_*` at full power); the wind's rise
// with the air speed, silent at rest and full at `wind_full_speed` metres per
// second. Both sources are started when the component becomes live (and
// again should one stop while live) and stopped when it stops being live.
//
// Mute belongs to the game: pausing, resuming and leaving the plane mute and
// unmute the two sources, and this component never changes their mute, so a
// muted plane stays quiet while its sounds keep their shape underneath.
//
// Scene fields: "wind_source" and "engine_source", each an AudioSource
// (named by the object that carries it), then the shaping values below.
// Without a flight controller the sounds stay at idle and still.

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/registry.h"

namespace engine {

class AeroplaneAudio : public Component {
 public:
  Ref<AudioSource> wind_source;
  Ref<AudioSource> engine_source;
  float engine_min_pitch = 0.7f;
  float engine_max_pitch = 1.5f;
  float engine_min_volume = 0.4f;
  float engine_max_volume = 1;
  float wind_full_speed = 50;
  float wind_min_pitch = 0.8f;
  float wind_max_pitch = 1.3f;
  float wind_max_volume = 0.8f;

  void on_enabled() override;
  void on_disabled() override;
  void on_update() override;

  static void describe(ClassBuilder<AeroplaneAudio>& c) {
    c.field("wind_source", &AeroplaneAudio::wind_source);
    c.field("engine_source", &AeroplaneAudio::engine_source);
    c.field("engine_min_pitch", &AeroplaneAudio::engine_min_pitch);
    c.field("engine_max_pitch", &AeroplaneAudio::engine_max_pitch);
    c.field("engine_min_volume", &AeroplaneAudio::engine_min_volume);
    c.field("engine_max_volume", &AeroplaneAudio::engine_max_volume);
    c.field("wind_full_speed", &AeroplaneAudio::wind_full_speed);
    c.field("wind_min_pitch", &AeroplaneAudio::wind_min_pitch);
    c.field("wind_max_pitch", &AeroplaneAudio::wind_max_pitch);
    c.field("wind_max_volume", &AeroplaneAudio::wind_max_volume);
  }

 private:
  // Sets both sources from the flight state and starts any that stopped.
  void shape();
};

}  // namespace engine
