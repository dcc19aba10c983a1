#pragma once
// Mixing: the sum of every playing voice, as plain functions over plain data
// so that they can be tested without a sound device.
//
// A voice plays one clip: at `pitch` times the clip's own speed (pitch is the
// playback rate; 2 plays twice as fast and an octave higher, 0 holds it
// still), scaled by `volume`, resampled to the output rate with linear
// interpolation. A looping voice wraps to its start; any other voice is
// finished after its last frame. The sum is clamped to -1..1.

#include <cstdint>
#include <span>

#include "platform/audio/audio_clip.h"

namespace engine {

using VoiceId = std::uint32_t;  // 0 names no voice

struct Voice {
  VoiceId id = 0;
  ClipPtr clip;
  double position = 0;  // in frames of the clip, fractional
  float volume = 1;     // 0..1
  float pitch = 1;      // playback rate, 0 or more
  bool loop = false;
  bool muted = false;   // a muted voice keeps advancing, silently
  bool paused = false;  // a paused voice holds its place
  bool finished = false;
};

// Adds `voices` into `out` (interleaved, `channels` per frame, frames =
// out.size() / channels, at `rate` frames per second) after clearing it, and
// advances each voice by the frames it played. Mono clips go to every
// channel; several clip channels map onto the output channels in turn, and
// onto mono by their average.
void mix_voices(std::span<Voice> voices, std::span<float> out, int channels, int rate);

// Moves a voice on by `seconds` of playback without producing sound (what the
// silent back end does each frame), finishing or wrapping it as mixing would.
void advance_voice(Voice& voice, double seconds);

}  // namespace engine
