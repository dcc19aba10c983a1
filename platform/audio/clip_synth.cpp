#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace engine {

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

constexpr std::array<std::string_view, 11> kNames = {
    "click",  "gunshot", "missile", "explosion", "car_engine", "idle_engine",
    "typing", "win",     "lose",    "wind",      "helicopter"};

// Small fixed-seed generator: the same noise on every run and platform.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  float next() {  // uniform in -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ / 2147483647.5 - 1.0);
  }

 private:
  std::uint32_t state_;
};

std::vector<float> buffer(double seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

double t_of(std::size_t i) {
  return double(i) / kRate;
}

// One-pole low-pass over the buffer. With `circular`, the filter first runs
// over the buffer once to settle, so the output is periodic when the input is.
void low_pass(std::vector<float>& s, double cutoff_hz, bool circular = false) {
  const float a = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff_hz / kRate));
  float y = 0;
  if (circular)
    for (float x : s) y += a * (x - y);
  for (float& x : s) {
    y += a * (x - y);
    x = y;
  }
}

void add_noise(std::vector<float>& s, std::uint32_t seed, float amount) {
  Noise n(seed);
  for (float& x : s) x += amount * n.next();
}

// Scales to a peak of 0.8 and, for one-shot sounds, fades the last 5 ms so
// the end never clicks.
ClipPtr finish(std::string_view name, std::vector<float> s, bool loop) {
  float peak = 0;
  for (float x : s) peak = std::max(peak, std::abs(x));
  const float gain = peak > 0 ? 0.8f / peak : 0.0f;
  for (float& x : s) x *= gain;
  if (!loop) {
    const std::size_t tail = std::min<std::size_t>(s.size(), kRate / 200);
    for (std::size_t i = 0; i < tail; ++i) s[s.size() - 1 - i] *= float(i) / float(tail);
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(name);
  clip->channels = 1;
  clip->sample_rate = kRate;
  clip->samples = std::move(s);
  return clip;
}

// A decaying tone burst with a little noise: button clicks and key taps.
std::vector<float> tick(double seconds, double freq, double decay, std::uint32_t seed) {
  auto s = buffer(seconds);
  Noise n(seed);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = t_of(i);
    const double env = std::exp(-t * decay);
    s[i] = static_cast<float>(env * (std::sin(kTwoPi * freq * t) + 0.4 * n.next()));
  }
  return s;
}

// Notes of `note_seconds` each, with a soft attack and decay, a fifth above
// added for body: the win and lose jingles.
std::vector<float> jingle(std::initializer_list<double> notes, double note_seconds) {
  auto s = buffer(note_seconds * double(notes.size()) + 0.3);
  std::size_t k = 0;
  for (double f : notes) {
    const std::size_t start = static_cast<std::size_t>(k * note_seconds * kRate);
    const std::size_t len = static_cast<std::size_t>((note_seconds + 0.3) * kRate);
    for (std::size_t i = 0; i < len && start + i < s.size(); ++i) {
      const double t = t_of(i);
      const double env = std::min(1.0, t * 200.0) * std::exp(-t * 5.0);
      s[start + i] += static_cast<float>(env * (std::sin(kTwoPi * f * t) +
                                                0.3 * std::sin(kTwoPi * 1.5 * f * t) +
                                                0.2 * std::sin(kTwoPi * 2.0 * f * t)));
    }
    ++k;
  }
  return s;
}

// An engine loop: a buzz of whole-hertz harmonics over exactly one second,
// with a firing pulse, so the loop is seamless.
std::vector<float> engine_loop(int fundamental, int pulse_hz, std::uint32_t seed) {
  auto s = buffer(1.0);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = t_of(i);
    double v = 0;
    for (int h = 1; h <= 8; ++h) v += std::sin(kTwoPi * fundamental * h * t + h) / h;
    const double pulse = 0.7 + 0.3 * std::sin(kTwoPi * pulse_hz * t);
    s[i] = static_cast<float>(v * pulse);
  }
  std::vector<float> rumble(s.size(), 0.0f);
  add_noise(rumble, seed, 1.0f);
  low_pass(rumble, 300, true);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] += 2.0f * rumble[i];
  return s;
}

ClipPtr make(std::string_view name) {
  if (name == "click") return finish(name, tick(0.03, 2000, 160, 11), false);
  if (name == "typing") return finish(name, tick(0.045, 3200, 120, 12), false);

  if (name == "gunshot") {
    auto s = buffer(0.25);
    add_noise(s, 21, 1.0f);
    low_pass(s, 3000);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = t_of(i);
      s[i] = static_cast<float>(s[i] * std::exp(-t * 22.0) +
                                0.6 * std::exp(-t * 30.0) * std::sin(kTwoPi * 90 * t));
    }
    return finish(name, std::move(s), false);
  }
  if (name == "missile") {
    auto s = buffer(1.2);
    add_noise(s, 31, 1.0f);
    low_pass(s, 1200);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = t_of(i);
      const double env = std::min(1.0, t * 20.0) * std::exp(-t * 2.0);
      s[i] = static_cast<float>(env * (s[i] + 0.2 * std::sin(kTwoPi * (300 + 200 * t) * t)));
    }
    return finish(name, std::move(s), false);
  }
  if (name == "explosion") {
    auto s = buffer(1.5);
    add_noise(s, 41, 1.0f);
    low_pass(s, 500);
    low_pass(s, 900);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = t_of(i);
      const double env = std::min(1.0, t * 300.0) * std::exp(-t * 3.0);
      s[i] = static_cast<float>(env * (s[i] + 0.5 * std::sin(kTwoPi * 45 * t)));
    }
    return finish(name, std::move(s), false);
  }
  if (name == "car_engine") return finish(name, engine_loop(55, 4, 51), true);
  if (name == "idle_engine") return finish(name, engine_loop(30, 2, 52), true);
  if (name == "win") return finish(name, jingle({523.25, 659.25, 783.99, 1046.5}, 0.15), false);
  if (name == "lose") return finish(name, jingle({392.0, 349.23, 311.13, 261.63}, 0.25), false);

  if (name == "wind") {
    // Two seconds of periodic filtered noise with one slow gust.
    auto s = buffer(2.0);
    add_noise(s, 61, 1.0f);
    low_pass(s, 400, true);
    low_pass(s, 700, true);
    for (std::size_t i = 0; i < s.size(); ++i)
      s[i] *= static_cast<float>(0.7 + 0.3 * std::sin(kTwoPi * 0.5 * t_of(i)));
    return finish(name, std::move(s), true);
  }
  if (name == "helicopter") {
    // Rotor thumps, 12 a second, on periodic noise, over exactly one second.
    auto s = buffer(1.0);
    add_noise(s, 71, 1.0f);
    low_pass(s, 250, true);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double c = 0.5 - 0.5 * std::cos(kTwoPi * 12.0 * t_of(i));
      const double thump = c * c * c * c;
      s[i] =
          static_cast<float>(s[i] * (0.3 + thump) + 0.3 * thump * std::sin(kTwoPi * 60 * t_of(i)));
    }
    return finish(name, std::move(s), true);
  }
  return nullptr;
}

}  // namespace

std::span<const std::string_view> builtin_clip_names() {
  return kNames;
}

ClipPtr synthesise_clip(std::string_view name) {
  return make(name);
}

}  // namespace engine
