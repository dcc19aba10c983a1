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

std::size_t frames_of(double seconds) {
  return static_cast<std::size_t>(seconds * kRate);
}

std::vector<float> buffer(double seconds) {
  return std::vector<float>(frames_of(seconds), 0.0f);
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
std::vector<float> finish(std::vector<float> s, bool loop) {
  float peak = 0;
  for (float x : s) peak = std::max(peak, std::abs(x));
  const float gain = peak > 0 ? 0.8f / peak : 0.0f;
  for (float& x : s) x *= gain;
  if (!loop) {
    const std::size_t tail = std::min<std::size_t>(s.size(), kRate / 200);
    for (std::size_t i = 0; i < tail; ++i) s[s.size() - 1 - i] *= float(i) / float(tail);
  }
  return s;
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
std::vector<float> jingle(double seconds, std::initializer_list<double> notes,
                          double note_seconds) {
  auto s = buffer(seconds);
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
std::vector<float> engine_loop(double seconds, int fundamental, int pulse_hz, std::uint32_t seed) {
  auto s = buffer(seconds);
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

// Each sound: its name, its length (known before it is made, so a clip can
// be listed and timed without making it), whether it loops, and how to make
// it at that length.
struct Recipe {
  std::string_view name;
  double seconds;
  bool loop;
  std::vector<float> (*make)(double seconds);
};

constexpr Recipe kRecipes[] = {
    {"click", 0.03, false, [](double d) { return tick(d, 2000, 160, 11); }},
    {"typing", 0.045, false, [](double d) { return tick(d, 3200, 120, 12); }},
    {"gunshot", 0.25, false,
     [](double d) {
       auto s = buffer(d);
       add_noise(s, 21, 1.0f);
       low_pass(s, 3000);
       for (std::size_t i = 0; i < s.size(); ++i) {
         const double t = t_of(i);
         s[i] = static_cast<float>(s[i] * std::exp(-t * 22.0) +
                                   0.6 * std::exp(-t * 30.0) * std::sin(kTwoPi * 90 * t));
       }
       return s;
     }},
    {"missile", 1.2, false,
     [](double d) {
       auto s = buffer(d);
       add_noise(s, 31, 1.0f);
       low_pass(s, 1200);
       for (std::size_t i = 0; i < s.size(); ++i) {
         const double t = t_of(i);
         const double env = std::min(1.0, t * 20.0) * std::exp(-t * 2.0);
         s[i] = static_cast<float>(env * (s[i] + 0.2 * std::sin(kTwoPi * (300 + 200 * t) * t)));
       }
       return s;
     }},
    {"explosion", 1.5, false,
     [](double d) {
       auto s = buffer(d);
       add_noise(s, 41, 1.0f);
       low_pass(s, 500);
       low_pass(s, 900);
       for (std::size_t i = 0; i < s.size(); ++i) {
         const double t = t_of(i);
         const double env = std::min(1.0, t * 300.0) * std::exp(-t * 3.0);
         s[i] = static_cast<float>(env * (s[i] + 0.5 * std::sin(kTwoPi * 45 * t)));
       }
       return s;
     }},
    {"car_engine", 1.0, true, [](double d) { return engine_loop(d, 55, 4, 51); }},
    {"idle_engine", 1.0, true, [](double d) { return engine_loop(d, 30, 2, 52); }},
    // Four notes and 0.3 s of ring-out.
    {"win", 0.15 * 4 + 0.3, false,
     [](double d) {
       return jingle(d, {523.25, 659.25, 783.99, 1046.5}, 0.15);
     }},
    {"lose", 0.25 * 4 + 0.3, false,
     [](double d) {
       return jingle(d, {392.0, 349.23, 311.13, 261.63}, 0.25);
     }},
    {"wind", 2.0, true,
     [](double d) {
       // Periodic filtered noise with one slow gust.
       auto s = buffer(d);
       add_noise(s, 61, 1.0f);
       low_pass(s, 400, true);
       low_pass(s, 700, true);
       for (std::size_t i = 0; i < s.size(); ++i)
         s[i] *= static_cast<float>(0.7 + 0.3 * std::sin(kTwoPi * 0.5 * t_of(i)));
       return s;
     }},
    {"helicopter", 1.0, true,
     [](double d) {
       // Rotor thumps, 12 a second, on periodic noise, over exactly one second.
       auto s = buffer(d);
       add_noise(s, 71, 1.0f);
       low_pass(s, 250, true);
       for (std::size_t i = 0; i < s.size(); ++i) {
         const double c = 0.5 - 0.5 * std::cos(kTwoPi * 12.0 * t_of(i));
         const double thump = c * c * c * c;
         s[i] = static_cast<float>(s[i] * (0.3 + thump) +
                                   0.3 * thump * std::sin(kTwoPi * 60 * t_of(i)));
       }
       return s;
     }},
    // A shot that landed: a short bright tick, distinct from the gunshot.
    {"hit", 0.06, false, [](double d) { return tick(d, 4200, 90, 81); }},
    // Low health: two soft low thumps, a heart's lub-dub.
    {"heartbeat", 0.6, false,
     [](double d) {
       auto s = buffer(d);
       for (std::size_t i = 0; i < s.size(); ++i) {
         const double t = t_of(i);
         double v = 0;
         for (const double at : {0.0, 0.22}) {
           const double u = t - at;
           if (u >= 0) v += std::exp(-u * 28) * std::sin(kTwoPi * 55 * u);
         }
         s[i] = static_cast<float>(0.8 * v);
       }
       return s;
     }},
};

const Recipe* recipe_of(std::string_view name) {
  for (const Recipe& r : kRecipes)
    if (r.name == name) return &r;
  return nullptr;
}

std::shared_ptr<AudioClip> clip_of(const Recipe& r) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(r.name);
  clip->channels = 1;
  clip->sample_rate = kRate;
  return clip;
}

}  // namespace

std::span<const std::string_view> builtin_clip_names() {
  return kNames;
}

ClipPtr synthesise_clip(std::string_view name) {
  const Recipe* r = recipe_of(name);
  if (!r) return nullptr;
  auto clip = clip_of(*r);
  clip->samples = finish(r->make(r->seconds), r->loop);
  return clip;
}

ClipPtr builtin_clip_made_on_first_play(std::string_view name) {
  const Recipe* r = recipe_of(name);
  if (!r) return nullptr;
  auto clip = clip_of(*r);
  clip->set_maker(frames_of(r->seconds), [r] { return finish(r->make(r->seconds), r->loop); });
  return clip;
}

}  // namespace engine
