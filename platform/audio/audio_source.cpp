/*
 * Plays a component's clip on one main voice and its one-shots on a list of further voices, all
 * held in the Audio service's table. The setters for volume, pitch, loop and mute store the value,
 * then update_voices() pushes the current settings to the voices. stop(), disabling and removal
 * share silence() and differ in what they record.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource);

Audio& AudioSource::audio() {
  // Fetched on first use. A null audio_ also tells the other methods that this source has started
  // no voice.
  if (!audio_) audio_ = &engine().service<Audio>();
  return *audio_;
}

void AudioSource::record(AudioEventKind kind, const ClipPtr& clip, float volume) {
  audio().record(game_object(), kind, clip ? std::string_view(clip->name) : std::string_view(),
                 volume, pitch_, engine().clock().time());
}

void AudioSource::update_voices() {
  if (!audio_) return;  // nothing has played yet
  VoiceTable& voices = audio_->voices();
  voices.change(voice_, VoiceSettings{volume_, pitch_, loop_, mute_, paused_});
  std::erase_if(one_shots_, [&](const OneShot& s) { return !voices.active(s.id); });
  // One-shots never loop, whatever loop_ says. Each keeps its own scale: volume 0.5 with scale 0.6
  // plays at 0.3.
  for (const OneShot& s : one_shots_)
    voices.change(s.id, VoiceSettings{volume_ * s.scale, pitch_, false, mute_, paused_});
}

void AudioSource::set_volume(float volume) {
  // NaN would pass through std::clamp unchanged, so non-finite values are caught first and become
  // silence.
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  update_voices();
}

void AudioSource::set_pitch(float pitch) {
  // A non-finite pitch falls back to the normal rate, as std::max would hand a NaN back.
  pitch_ = std::isfinite(pitch) ? std::max(pitch, 0.0f) : 1.0f;
  update_voices();
}

void AudioSource::set_loop(bool loop) {
  loop_ = loop;
  update_voices();
}

void AudioSource::set_mute(bool mute) {
  // Setting the same value again adds no entry to the record.
  if (mute == mute_) return;
  mute_ = mute;
  update_voices();
  record(mute ? AudioEventKind::Mute : AudioEventKind::Unmute, clip_, volume_);
}

void AudioSource::play() {
  if (!is_live()) return;
  VoiceTable& voices = audio().voices();
  // The old voice must stop before voice_ is overwritten, or it would sound on with its id lost.
  voices.stop(voice_);
  paused_ = false;
  voice_ = voices.start(clip_, VoiceSettings{volume_, pitch_, loop_, mute_, false});
  if (voice_) record(AudioEventKind::Play, clip_, volume_);
  // One-shots paused with the source go on again with it.
  update_voices();
}

void AudioSource::play_one_shot(ClipPtr clip, float volume_scale) {
  if (!is_live() || !clip) return;
  if (!std::isfinite(volume_scale) || volume_scale < 0) volume_scale = 0;
  // A gun may fire one-shots for minutes on end: forget the finished ones.
  VoiceTable& voices = audio().voices();
  std::erase_if(one_shots_, [&](const OneShot& s) { return !voices.active(s.id); });
  // A one-shot fired while the source is paused starts paused too, and goes on with unpause() or
  // play().
  const VoiceId id =
      voices.start(clip, VoiceSettings{volume_ * volume_scale, pitch_, false, mute_, paused_});
  if (!id) return;
  one_shots_.push_back(OneShot{id, volume_scale});
  // The recorded volume is capped at 1: volume 0.8 with scale 2 gives 1.6 and is logged as 1.
  record(AudioEventKind::OneShot, clip, std::min(1.0f, volume_ * volume_scale));
}

bool AudioSource::silence() {
  paused_ = false;
  if (!audio_) return false;
  VoiceTable& voices = audio_->voices();
  // Asked before stopping, since the caller wants to know whether anything was cut off.
  bool sounding = voices.active(voice_);
  voices.stop(voice_);
  voice_ = 0;
  for (const OneShot& s : one_shots_) {
    sounding = sounding || voices.active(s.id);
    voices.stop(s.id);
  }
  one_shots_.clear();
  return sounding;
}

void AudioSource::stop() {
  silence();
  // Recorded even if nothing was sounding, but only for a live source; the voices are stopped
  // either way.
  if (is_live()) record(AudioEventKind::Stop, clip_, volume_);
}

void AudioSource::pause() {
  if (paused_ || !is_live()) return;
  paused_ = true;
  update_voices();
  record(AudioEventKind::Pause, clip_, volume_);
}

void AudioSource::unpause() {
  // silence() clears paused_, so a source disabled while paused returns here and records nothing.
  if (!paused_) return;
  paused_ = false;
  update_voices();
  record(AudioEventKind::Unpause, clip_, volume_);
}

bool AudioSource::is_playing() const {
  return audio_ && !paused_ && audio_->voices().active(voice_);
}

double AudioSource::time() const {
  return audio_ ? audio_->voices().position(voice_) : 0.0;
}

void AudioSource::set_time(double seconds) {
  if (audio_) audio_->voices().seek(voice_, seconds);
}

void AudioSource::on_enabled() {
  if (play_on_awake_ && clip_) play();
}

void AudioSource::on_disabled() {
  // Unlike stop(), this leaves no entry when the source was already quiet.
  if (silence()) record(AudioEventKind::Stop, clip_, volume_);
}

void AudioSource::on_removed() {
  // Removal stops the voices without recording a stop.
  silence();
}

}  // namespace engine
