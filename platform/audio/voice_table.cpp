/*
 * Holds the playing voices behind one mutex, so control calls and rendering never see a
 * half-changed voice. A voice enters through start and leaves through stop, stop_all, or the
 * clean-up that ends render and advance. After that its id is simply not found: active is false,
 * position is 0, and changes do nothing. The private find and drop_finished take no lock
 * themselves, so their callers must hold it.
 */
#include "platform/audio/voice_table.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Clamping alone would let NaN through into the mix; a non-finite volume becomes silence.
float clean_volume(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
float clean_pitch(float p) {
  return std::isfinite(p) ? std::max(p, 0.0f) : 1.0f;
}
void apply(Voice& v, const VoiceSettings& s) {
  v.volume = clean_volume(s.volume);
  v.pitch = clean_pitch(s.pitch);
  v.loop = s.loop;
  v.muted = s.muted;
  v.paused = s.paused;
}
}  // namespace

VoiceId VoiceTable::start(ClipPtr clip, const VoiceSettings& settings) {
  if (!clip || clip->frames() == 0 || clip->sample_rate <= 0) return 0;
  // Made before the lock is taken, so a long synthesis does not hold up rendering.
  if (audible_) clip->make_samples();  // before the device thread can see it
  std::lock_guard lock(mutex_);
  Voice v;
  v.id = next_id_++;
  // Id 0 means no voice, so a counter that wraps skips it.
  if (next_id_ == 0) next_id_ = 1;
  v.clip = std::move(clip);
  apply(v, settings);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void VoiceTable::set_audible(bool audible) {
  // Voices started while silent may still lack samples, so they are made here.
  std::lock_guard lock(mutex_);
  audible_ = audible;
  if (audible_)
    for (Voice& v : voices_)
      if (v.clip) v.clip->make_samples();
}

// The pointer holds only while the lock is held and voices_ is unchanged.
Voice* VoiceTable::find(VoiceId id) {
  if (id == 0) return nullptr;
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}
const Voice* VoiceTable::find(VoiceId id) const {
  return const_cast<VoiceTable*>(this)->find(id);
}

void VoiceTable::change(VoiceId id, const VoiceSettings& settings) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) apply(*v, settings);
}

void VoiceTable::stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void VoiceTable::stop_all() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

bool VoiceTable::active(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = find(id);
  return v && !v->finished;
}

double VoiceTable::position(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = find(id);
  return v ? v->position / v->clip->sample_rate : 0.0;
}

void VoiceTable::seek(VoiceId id, double seconds) {
  std::lock_guard lock(mutex_);
  Voice* v = find(id);
  if (!v || !std::isfinite(seconds)) return;
  const double length = static_cast<double>(v->clip->frames());
  // Stops just short of the length so that sample_at's index stays valid: seeking to 5 s in a clip
  // of 22050 frames lands just under 22050.
  v->position = std::clamp(seconds * v->clip->sample_rate, 0.0, std::nextafter(length, 0.0));
}

std::size_t VoiceTable::size() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void VoiceTable::drop_finished() {
  std::erase_if(voices_, [](const Voice& v) { return v.finished; });
}

void VoiceTable::set_master_gain(float gain) {
  std::lock_guard lock(mutex_);
  master_gain_ = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
}

float VoiceTable::master_gain() const {
  std::lock_guard lock(mutex_);
  return master_gain_;
}

void VoiceTable::render(std::span<float> out, int channels, int rate) {
  std::lock_guard lock(mutex_);
  // Rendering is playing: a sound not made yet is made now. Under a device
  // every clip was made before its voice started, so its thread never does.
  for (Voice& v : voices_)
    if (v.clip) v.clip->make_samples();
  mix_voices(voices_, out, channels, rate);
  // Applied after the mixer's clamp: a sum of 1.6 at gain 0.5 comes out as 0.5, not 0.8.
  if (master_gain_ != 1)
    for (float& s : out) s *= master_gain_;
  drop_finished();
}

void VoiceTable::advance(double seconds) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) advance_voice(v, seconds);
  drop_finished();
}

}  // namespace engine
