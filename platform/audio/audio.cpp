/*
 * Runs one audio back end at a time over a shared voice table and logs sound events in a
 * fixed-size ring. Opening a device swaps the silent back end for the SDL one and use_silent()
 * swaps it back; the voices sit in the table, so they outlast either. record() builds the object's
 * path in a scratch buffer and pushes it to the ring, whose entries hold pointers to names stored
 * once each.
 */
#include "platform/audio/audio.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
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
  // With a device already open, the new options are ignored.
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
  // The plain pointer is taken before the move empties `device`; the next assignment destroys the
  // silent back end.
  device_ = device.get();
  backend_ = std::move(device);
  return true;
}

void Audio::use_silent() {
  device_ = nullptr;
  // The assignment destroys the device back end, so the voices are marked inaudible only once it
  // has gone.
  backend_ = std::make_unique<SilentAudioBackend>(voices_);
  voices_.set_audible(false);
}

AudioEvent AudioEvents::operator[](std::size_t i) const {
  // With first_ at 9999, i = 1 reads slot (9999 + 1) % 10000 = 0. `i` is not checked.
  const Entry& e = ring_[(first_ + i) % kMaxEvents];
  return AudioEvent{*e.source, *e.clip, e.kind, e.volume, e.pitch, e.time};
}

const std::string* AudioEvents::intern(std::string_view name) {
  if (auto it = by_name_.find(name); it != by_name_.end()) return it->second;
  // The map key must view this stored copy, not `name`: record() passes its scratch buffer, which
  // the next call overwrites.
  const std::string& kept = names_.emplace_back(name);
  by_name_.emplace(std::string_view(kept), &kept);
  return &kept;
}

void AudioEvents::push(AudioEventKind kind, std::string_view source, std::string_view clip,
                       float volume, float pitch, double time) {
  if (ring_.empty()) ring_.resize(kMaxEvents);
  std::size_t at;
  if (count_ < kMaxEvents) {
    at = (first_ + count_++) % kMaxEvents;
  } else {
    // Full: the newest entry takes the oldest one's slot. The 10001st push lands in slot 0 and
    // first_ becomes 1.
    at = first_;
    first_ = (first_ + 1) % kMaxEvents;
  }
  ring_[at] = Entry{intern(source), intern(clip), kind, volume, pitch, time};
}

void AudioEvents::clear() {
  first_ = count_ = 0;
  // No entry points at the names any more.
  by_name_.clear();
  names_.clear();
}

void Audio::record(const GameObject& object, AudioEventKind kind, std::string_view clip,
                   float volume, float pitch, double time) {
  // The object's path ("Root/Child/Source"), as GameObject::path() spells
  // it, written into a kept buffer from its end.
  std::size_t length = 0;
  for (const GameObject* o = &object; o; o = o->parent())
    length += o->name().size() + (o->parent() ? 1 : 0);
  path_scratch_.resize(length);
  std::size_t end = length;
  for (const GameObject* o = &object; o; o = o->parent()) {
    const std::string& name = o->name();
    // For "Player/Gun" the length is 10: "Gun" goes in at 7, the slash at 6 and "Player" at 0.
    end -= name.size();
    path_scratch_.replace(end, name.size(), name);
    if (o->parent()) path_scratch_[--end] = '/';
  }
  events_.push(kind, path_scratch_, clip, volume, pitch, time);
}

void Audio::input(Engine& engine) {
  backend_->frame(engine.clock().unscaled_delta_time());
}

}  // namespace engine
