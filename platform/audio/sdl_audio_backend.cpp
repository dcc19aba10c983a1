#include "platform/audio/sdl_audio_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace engine {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(VoiceTable& voices,
                                                       const AudioDeviceOptions& options,
                                                       std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("cannot start SDL audio");

  std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend(voices));
  SDL_AudioSpec want{};
  want.freq = options.sample_rate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(std::clamp(options.channels, 1, 8));
  want.samples = static_cast<Uint16>(std::clamp(options.buffer_frames, 64, 8192));
  want.callback = &SdlAudioBackend::callback;
  want.userdata = backend.get();
  SDL_AudioSpec have{};
  // The format stays float (SDL converts if the device wants another); rate
  // and channel count are the device's choice and the mixer follows them.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (id == 0) {
    auto result = fail("cannot open a sound device");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return result;
  }
  backend->device_ = id;
  backend->rate_ = have.freq;
  backend->channels_ = have.channels;
  if (const char* d = SDL_GetCurrentAudioDriver()) backend->driver_ = d;
  SDL_PauseAudioDevice(id, 0);
  return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
  // Closing waits for a running callback to return, so the voice table and
  // this object are never touched afterwards.
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioBackend::callback(void* self, std::uint8_t* stream, int bytes) {
  auto& b = *static_cast<SdlAudioBackend*>(self);
  std::span<float> out(reinterpret_cast<float*>(stream),
                       static_cast<std::size_t>(bytes) / sizeof(float));
  b.voices_.render(out, b.channels_, b.rate_);
  float peak = b.peak_.load(std::memory_order_relaxed);
  for (float s : out) peak = std::max(peak, std::abs(s));
  b.peak_.store(peak, std::memory_order_relaxed);
  b.frames_rendered_.fetch_add(out.size() / static_cast<std::size_t>(std::max(1, b.channels_)));
}

}  // namespace engine
