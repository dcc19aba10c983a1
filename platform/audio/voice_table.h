#pragma once
// The voices now sounding, shared between the game's main thread (which
// starts, changes and stops them) and whatever moves them on: the audio
// device's own thread (real back end) or the frame loop (silent back end).
//
// Every member locks one mutex for its whole (short) work; the device thread
// holds it for the mixing of one buffer. Clips are shared pointers, so a clip
// a voice still plays stays alive whatever the game does meanwhile.

#include <mutex>
#include <vector>

#include "platform/audio/mixer.h"

namespace engine {

struct VoiceSettings {
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool muted = false;
  bool paused = false;
};

class VoiceTable {
 public:
  // Starts `clip` from its beginning; 0 (and nothing starts) for a null or
  // empty clip.
  VoiceId start(ClipPtr clip, const VoiceSettings& settings);
  // While audible (a sound device plays the table), a clip's samples are
  // made before its voice starts; turning it on makes those of every voice
  // already sounding. Call from the main thread while no device runs.
  void set_audible(bool audible);
  // Changes a voice's settings; unknown or finished voices are ignored.
  void change(VoiceId id, const VoiceSettings& settings);
  void stop(VoiceId id);
  void stop_all();
  // True while the voice has sound left (a paused voice counts).
  bool active(VoiceId id) const;
  // Seconds of the clip played so far (0 for an unknown voice).
  double position(VoiceId id) const;
  void seek(VoiceId id, double seconds);
  std::size_t size() const;

  // The loudness of everything, 0..1 (the player's master volume); the
  // mix is scaled by it.
  void set_master_gain(float gain);
  float master_gain() const;

  // Mixes every voice into `out` (see mix_voices), scaled by the master
  // gain, and drops finished ones; a sound not made yet is made first.
  void render(std::span<float> out, int channels, int rate);
  // Moves every voice on by `seconds` without sound and drops finished ones.
  void advance(double seconds);

 private:
  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;
  void drop_finished();

  mutable std::mutex mutex_;
  float master_gain_ = 1;
  std::vector<Voice> voices_;
  bool audible_ = false;
  VoiceId next_id_ = 1;
};

}  // namespace engine
