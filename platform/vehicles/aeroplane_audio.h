#pragma once
// The aeroplane's sound component (scene name "AeroplaneAudio"): the plane's
// wind and engine sound sources, which pausing, resuming and leaving the
// plane mute and unmute.
//
// Scene fields: "wind_source" and "engine_source", each an AudioSource
// (named by the object that carries it). For now the component only holds
// them; driving their pitch and volume from the flight comes with the
// vehicles work.

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/registry.h"

namespace engine {

class AeroplaneAudio : public Component {
 public:
  Ref<AudioSource> wind_source;
  Ref<AudioSource> engine_source;

  static void describe(ClassBuilder<AeroplaneAudio>& c) {
    c.field("wind_source", &AeroplaneAudio::wind_source);
    c.field("engine_source", &AeroplaneAudio::engine_source);
  }
};

}  // namespace engine
