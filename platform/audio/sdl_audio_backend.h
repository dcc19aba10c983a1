#pragma once
// The real back end: a sound device opened through SDL2, whose callback (on
// SDL's audio thread) mixes every voice of the VoiceTable in real time.
//
// Tests run it without a sound card under SDL's "dummy" audio driver
// (SDL_AUDIODRIVER=dummy), which calls the callback at the device's pace and
// discards the sound.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace engine {

struct AudioDeviceOptions {
  int sample_rate = 48000;   // asked for; the device may choose another
  int channels = 2;          // likewise
  int buffer_frames = 1024;  // frames per callback, a power of two
};

class SdlAudioBackend : public AudioBackend {
 public:
  // Opens the default output device and starts it. Null, with `error` set,
  // when SDL's audio cannot start or no device opens.
  static std::unique_ptr<SdlAudioBackend> open(VoiceTable& voices,
                                               const AudioDeviceOptions& options,
                                               std::string* error);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  std::string_view name() const override { return "sdl"; }
  void frame(double) override {}  // the device thread moves the voices on

  // What the device agreed to.
  int sample_rate() const { return rate_; }
  int channels() const { return channels_; }
  std::string_view driver() const { return driver_; }
  // Frames the callback has produced so far, and the largest absolute sample
  // among them: signs of life for tests and diagnostics.
  std::uint64_t frames_rendered() const { return frames_rendered_.load(); }
  float peak() const { return peak_.load(); }

 private:
  explicit SdlAudioBackend(VoiceTable& voices) : voices_(voices) {}
  static void callback(void* self, std::uint8_t* stream, int bytes);

  VoiceTable& voices_;
  std::uint32_t device_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  std::string driver_;
  std::atomic<std::uint64_t> frames_rendered_{0};
  std::atomic<float> peak_{0.0f};
};

}  // namespace engine
