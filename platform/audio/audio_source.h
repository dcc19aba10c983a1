#pragma once
// A sound source on a scene object (scene name "AudioSource").
//
// Scene fields: "clip" (a clip name, see ClipLibrary), "volume" (0..1, default
// 1), "pitch" (playback rate, 0 or more, default 1), "loop" (false), "mute"
// (false), "play_on_awake" (false: plays the clip each time the source
// becomes live). Operations for buttons and delayed calls: "Play", "Stop",
// "Pause", "Unpause".
//
// A source that is not live (disabled, or its object inactive) is silent:
// becoming not live stops everything it plays, and play requests while it is
// not live are ignored. Mute silences it without stopping it: its voices go
// on and is_playing() stays true. Volume, pitch and mute changes reach the
// sounding voices at once, one-shots included; a clip change takes effect at
// the next play().
//
// The audio record (Audio::events) gets every play() that starts a clip, every
// one-shot, every stop() call, a stop when becoming not live silenced
// something, and each change of pause and mute.
//
// Main thread only, like all game logic.

#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {

class AudioSource : public Component {
 public:
  const ClipPtr& clip() const { return clip_; }
  void set_clip(ClipPtr clip) { clip_ = std::move(clip); }
  float volume() const { return volume_; }
  void set_volume(float volume);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void set_pitch(float pitch);  // below 0 is taken as 0
  bool loop() const { return loop_; }
  void set_loop(bool loop);
  bool mute() const { return mute_; }
  void set_mute(bool mute);
  bool play_on_awake() const { return play_on_awake_; }
  void set_play_on_awake(bool play) { play_on_awake_ = play; }

  // Plays the clip from its start (restarting it if it plays already).
  void play();
  // Stops the clip and every one-shot of this source.
  void stop();
  // Holds the clip where it is; unpause() goes on from there.
  void pause();
  void unpause();
  bool paused() const { return paused_; }
  // Plays `clip` once over whatever else plays, at volume × `volume_scale`.
  // Several one-shots may overlap. A null clip plays nothing.
  void play_one_shot(ClipPtr clip, float volume_scale = 1.0f);
  // The clip started by play() is sounding (muted counts, paused does not).
  bool is_playing() const;
  // Seconds into the clip started by play(); 0 when it is not playing.
  double time() const;
  void set_time(double seconds);

  void on_enabled() override;
  void on_disabled() override;
  void on_removed() override;

  static void describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip_);
    c.field("volume", &AudioSource::volume_);
    c.field("pitch", &AudioSource::pitch_);
    c.field("loop", &AudioSource::loop_);
    c.field("mute", &AudioSource::mute_);
    c.field("play_on_awake", &AudioSource::play_on_awake_);
    c.op("Play", &AudioSource::play);
    c.op("Stop", &AudioSource::stop);
    c.op("Pause", &AudioSource::pause);
    c.op("Unpause", &AudioSource::unpause);
  }

 private:
  Audio& audio();
  void record(AudioEventKind kind, const ClipPtr& clip, float volume);
  void update_voices();
  // Stops every voice; true when something was sounding.
  bool silence();

  ClipPtr clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool play_on_awake_ = false;
  bool paused_ = false;

  VoiceId voice_ = 0;
  struct OneShot {
    VoiceId id;
    float scale;
  };
  std::vector<OneShot> one_shots_;
  Audio* audio_ = nullptr;
};

}  // namespace engine
