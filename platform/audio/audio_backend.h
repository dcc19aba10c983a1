#pragma once
// Where the voices go. Both back ends drive the same VoiceTable; they differ
// in what moves the voices on and whether anyone hears them.
//
// - SilentAudioBackend (headless runs and tests): the frame loop moves every
//   voice on by each frame's real length, so playing states, positions and
//   the ends of clips behave as with a device, without sound.
// - SdlAudioBackend (sdl_audio_backend.h): the sound device's thread mixes
//   and moves the voices on in real time.
// What was played is recorded by the Audio service whichever back end runs.

#include <string_view>

#include "platform/audio/voice_table.h"

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;
  // Called once a frame on the main thread with the frame's real length.
  virtual void frame(double real_seconds) = 0;
};

class SilentAudioBackend : public AudioBackend {
 public:
  explicit SilentAudioBackend(VoiceTable& voices) : voices_(voices) {}
  std::string_view name() const override { return "silent"; }
  void frame(double real_seconds) override { voices_.advance(real_seconds); }

 private:
  VoiceTable& voices_;
};

}  // namespace engine
