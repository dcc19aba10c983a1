/*
 * Mixes voices into an interleaved float buffer, or moves them on without sound. Both paths skip
 * voices that are not playable or are paused, and both end in move_on, so wrapping and finishing
 * follow one rule. Positions count clip frames, and mix_voices converts between clip rate and
 * output rate through its step.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool playable(const Voice& v) {
  return !v.finished && v.clip && v.clip->frames() > 0 && v.clip->sample_rate > 0;
}

// Moves `v` on by `frames_of_clip` and wraps or finishes it.
void move_on(Voice& v, double frames_of_clip) {
  const double length = static_cast<double>(v.clip->frames());
  v.position += frames_of_clip;
  if (v.position < length) return;
  if (v.loop) {
    // The remainder keeps the overshoot, even past several lengths: in a clip of 100 frames, 98.5
    // + 3 = 101.5 wraps to 1.5.
    v.position = std::fmod(v.position, length);
  } else {
    v.position = length;
    v.finished = true;
  }
}

// The clip's channel `c` at fractional frame `pos`, linearly interpolated.
// Past the last frame a loop reads its first frame, anything else silence.
float sample_at(const AudioClip& clip, bool loop, double pos, int c) {
  // Needs 0 <= pos < length, which move_on keeps for an unfinished voice. At pos 2.25, samples 0.4
  // and 0.8 give 0.4 + 0.4 * 0.25 = 0.5.
  const std::size_t length = clip.frames();
  const auto i = static_cast<std::size_t>(pos);
  const float frac = static_cast<float>(pos - static_cast<double>(i));
  const std::size_t ch = static_cast<std::size_t>(clip.channels);
  const float a = clip.samples[i * ch + c];
  std::size_t j = i + 1;
  float b = 0;
  if (j < length) {
    b = clip.samples[j * ch + c];
  } else if (loop) {
    b = clip.samples[c];
  }
  return a + (b - a) * frac;
}

}  // namespace

void advance_voice(Voice& v, double seconds) {
  if (!playable(v) || v.paused || seconds <= 0) return;
  move_on(v, seconds * v.pitch * v.clip->sample_rate);
}

void mix_voices(std::span<Voice> voices, std::span<float> out, int channels, int rate) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (channels <= 0 || rate <= 0) return;
  const std::size_t frames = out.size() / static_cast<std::size_t>(channels);
  for (Voice& v : voices) {
    if (!playable(v) || v.paused) continue;
    // Clip frames per output frame: a 22050 Hz clip at pitch 1 into 48000 Hz steps by about 0.459.
    const double step = double(v.pitch) * v.clip->sample_rate / rate;
    // A sound not made yet (never played aloud) moves on in silence.
    if (v.muted || v.volume <= 0 || step <= 0 || !v.clip->samples_made()) {
      move_on(v, step * double(frames));
      continue;
    }
    const AudioClip& clip = *v.clip;
    const int clip_channels = clip.channels;
    for (std::size_t f = 0; f < frames && !v.finished; ++f) {
      float* frame = &out[f * static_cast<std::size_t>(channels)];
      if (clip_channels == 1) {
        const float s = v.volume * sample_at(clip, v.loop, v.position, 0);
        for (int c = 0; c < channels; ++c) frame[c] += s;
      } else if (channels == 1) {
        float sum = 0;
        for (int c = 0; c < clip_channels; ++c) sum += sample_at(clip, v.loop, v.position, c);
        frame[0] += v.volume * sum / float(clip_channels);
      } else {
        // A stereo clip on four outputs plays its channels 0, 1, 0, 1.
        for (int c = 0; c < channels; ++c)
          frame[c] += v.volume * sample_at(clip, v.loop, v.position, c % clip_channels);
      }
      move_on(v, step);
    }
  }
  // Clamped once after all voices are summed, so the result does not depend on their order.
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
}

}  // namespace engine
