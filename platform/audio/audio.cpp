#include "platform/audio/audio.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace engine {

const char* audio_event_kind_name(AudioEventKind kind) {
  switch (kind) {
    case AudioEventKind::Play:
      return "play";
    case AudioEventKind::OneShot:
      return "one-shot";
    case AudioEventKind::Stop:
      return "stop";
    case AudioEventKind::Pause:
      return "pause";
    case AudioEventKind::Unpause:
      return "unpause";
    case AudioEventKind::Mute:
      return "mute";
    case AudioEventKind::Unmute:
      return "unmute";
  }
  return "?";
}

Audio::Audio(Engine& engine)
    : clips_(engine.assets_dir() / "audio"),
      backend_(std::make_unique<SilentAudioBackend>(voices_)) {}

Audio::~Audio() {
  backend_.reset();  // the device stops before the voices go
}

bool Audio::open_device(const AudioDeviceOptions& options) {
  if (device_) return true;
  std::string error;
  // Sounds made on first play are made before the device may read them.
  voices_.set_audible(true);
  auto device = SdlAudioBackend::open(voices_, options, &error);
  if (!device) {
    voices_.set_audible(false);
    Log::warning("audio: " + error + "; playing silently");
    return false;
  }
  device_ = device.get();
  backend_ = std::move(device);
  return true;
}

void Audio::use_silent() {
  device_ = nullptr;
  backend_ = std::make_unique<SilentAudioBackend>(voices_);
  voices_.set_audible(false);
}

void Audio::record(AudioEvent event) {
  if (events_.size() >= kMaxEvents) events_.pop_front();
  events_.push_back(std::move(event));
}

void Audio::input(Engine& engine) {
  backend_->frame(engine.clock().unscaled_delta_time());
}

}  // namespace engine
