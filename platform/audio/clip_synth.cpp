#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

constexpr std::array<std::string_view, 13> kNames = {
    "click", "gunshot", "missile", "explosion",  "car_engine", "idle_engine", "typing",
    "win",   "lose",    "wind",    "helicopter", "menu_theme", "level_theme"};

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

// The music: a small sequencer. A tune is lines of steps (sixteenth notes);
// each step of a line holds a note as semitones from A 440 or kRest. Every
// note is added into the buffer with its ring-out wrapped round to the
// start, so the looped clip joins without a click.
constexpr int kRest = -100;

struct Line {
  std::vector<int> steps;
  float level;
  int voice;  // 0 lead (square-ish), 1 bass (sine and octave), 2 pad (soft triangle)
  double decay;
};

enum Drum { kNone = 0, kKick = 1, kSnare = 2, kHat = 4 };

void add_wrapped(std::vector<float>& s, std::size_t at, std::size_t i, float v) {
  s[(at + i) % s.size()] += v;
}

void add_note(std::vector<float>& s, std::size_t at, double freq, double seconds,
              const Line& line) {
  const std::size_t len = frames_of(seconds + 0.25);
  for (std::size_t i = 0; i < len; ++i) {
    const double t = t_of(i);
    const double env = std::min(1.0, t * 300.0) * std::exp(-t * line.decay) *
                       (t > seconds ? std::exp(-(t - seconds) * 30.0) : 1.0);
    const double ph = kTwoPi * freq * t;
    double v = 0;
    if (line.voice == 0)
      v = std::sin(ph) + 0.33 * std::sin(3 * ph) + 0.2 * std::sin(5 * ph);
    else if (line.voice == 1)
      v = std::sin(ph) + 0.5 * std::sin(2 * ph);
    else
      v = std::sin(ph) - std::sin(3 * ph) / 9 + std::sin(5 * ph) / 25;
    add_wrapped(s, at, i, static_cast<float>(env * v * line.level));
  }
}

void add_drum(std::vector<float>& s, std::size_t at, int kind, Noise& noise) {
  const std::size_t len = frames_of(0.25);
  double phase = 0;
  for (std::size_t i = 0; i < len; ++i) {
    const double t = t_of(i);
    double v = 0;
    if (kind & kKick) {
      phase += kTwoPi * (50 + 90 * std::exp(-t * 30)) / kRate;
      v += 0.9 * std::exp(-t * 12) * std::sin(phase);
    }
    if (kind & kSnare)
      v += 0.35 * std::exp(-t * 22) * (noise.next() + 0.5 * std::sin(kTwoPi * 190 * t));
    if (kind & kHat) v += 0.12 * std::exp(-t * 90) * noise.next();
    add_wrapped(s, at, i, static_cast<float>(v));
  }
}

// `bpm` beats of four steps; the drums line repeats its pattern over the
// whole tune, each line its own steps.
std::vector<float> tune(double seconds, double bpm, const std::vector<Line>& lines,
                        const std::vector<int>& drums, std::uint32_t seed) {
  auto s = buffer(seconds);
  const double step = 60.0 / bpm / 4;
  const std::size_t steps = static_cast<std::size_t>(std::lround(seconds / step));
  for (const Line& line : lines)
    for (std::size_t k = 0; k < steps; ++k) {
      const int n = line.steps[k % line.steps.size()];
      if (n == kRest) continue;
      // A note holds until the next step that is not a rest.
      std::size_t hold = 1;
      while (hold < 8 && line.steps[(k + hold) % line.steps.size()] == kRest) ++hold;
      add_note(s, static_cast<std::size_t>(std::lround(k * step * kRate)),
               440.0 * std::pow(2.0, n / 12.0), step * hold * 0.9, line);
    }
  Noise noise(seed);
  for (std::size_t k = 0; k < steps && !drums.empty(); ++k)
    if (const int d = drums[k % drums.size()])
      add_drum(s, static_cast<std::size_t>(std::lround(k * step * kRate)), d, noise);
  return s;
}

constexpr int R = kRest;
// Semitones from A 440: A minor around the A below (-12) and the one above.
// Menu: calm, 96 bpm, eight bars of a minor melody over a pad and bass.
std::vector<float> menu_theme(double seconds) {
  const std::vector<Line> lines = {
      {{0,  R, R, R, 3,  R, 7, R, 5, R, R, R, 3, R, 2,  R,  //
        0,  R, R, R, -2, R, 0, R, 3, R, R, R, R, R, R,  R,  //
        -4, R, R, R, 0,  R, 3, R, 2, R, R, R, 0, R, -2, R,  //
        -5, R, R, R, -2, R, 2, R, 0, R, R, R, R, R, R,  R},
       0.32f,
       0,
       3.0},
      {{-24, R, R,   R, R,   R, R, R, -24, R, R,   R, R,   R, R, R, -28, R, R,   R, R, R,
        R,   R, -28, R, R,   R, R, R, R,   R, -31, R, R,   R, R, R, R,   R, -31, R, R, R,
        R,   R, R,   R, -29, R, R, R, R,   R, R,   R, -29, R, R, R, R,   R, R,   R},
       0.5f,
       1,
       1.5},
      {{-12, R, R, R, R,   R, R, R, R, R, R,   R, R, R, R, R, -16, R, R, R, R, R,
        R,   R, R, R, R,   R, R, R, R, R, -19, R, R, R, R, R, R,   R, R, R, R, R,
        R,   R, R, R, -17, R, R, R, R, R, R,   R, R, R, R, R, R,   R, R, R},
       0.22f,
       2,
       0.4},
  };
  return tune(seconds, 96, lines, {kKick, 0, 0, 0, kHat, 0, 0, 0, kKick, 0, 0, 0, kHat, 0, 0, 0},
              91);
}

// Level: driving, 128 bpm, a running bass, a short riff and a full kit.
std::vector<float> level_theme(double seconds) {
  const std::vector<Line> lines = {
      {{-24, -24, -12, -24, -24, -12, -24, -12, -24, -24, -12, -24, -21, -19, -17, -16,  //
        -28, -28, -16, -28, -28, -16, -28, -16, -29, -29, -17, -29, -26, -24, -22, -21},
       0.5f,
       1,
       9.0},
      {{0,  R, 0,  3, R, 0,  5, R, 3, R, 0,  R, -2, R, 0,  R,  //
        -4, R, -4, 0, R, -4, 2, R, 0, R, -2, R, -4, R, -5, R},
       0.25f,
       0,
       8.0},
  };
  return tune(seconds, 128, lines,
              {kKick | kHat, kHat, kHat, kHat, kSnare | kHat, kHat, kKick | kHat, kHat,
               kKick | kHat, kHat, kKick | kHat, kHat, kSnare | kHat, kHat, kHat, kSnare},
              92);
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
    // Looped music: whole bars, so the end meets the start on the beat.
    {"menu_theme", 8 * 4 * 60.0 / 96, true, menu_theme},
    {"level_theme", 8 * 4 * 60.0 / 128, true, level_theme},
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
