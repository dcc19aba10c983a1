// The built-in sounds: all there, audible, short, made when first played
// aloud, and the loops seamless.

#include "platform/audio/clip_synth.h"

#include "platform/audio/voice_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {
namespace {

TEST(ClipSynth, EveryGameSoundIsBuiltAudibleShortAndRepeatable) {
  const std::set<std::string_view> names(builtin_clip_names().begin(), builtin_clip_names().end());
  for (const char* n : {"click", "gunshot", "missile", "explosion", "car_engine", "idle_engine",
                        "typing", "win", "lose", "wind", "helicopter", "menu_theme", "level_theme"})
    EXPECT_TRUE(names.count(n)) << n;
  for (std::string_view n : builtin_clip_names()) {
    ClipPtr c = synthesise_clip(n);
    ASSERT_NE(c, nullptr) << n;
    EXPECT_EQ(c->name, n);
    EXPECT_GT(c->duration(), 0.02) << n;
    // Effects are short; the music loops whole bars of its tune.
    const bool music = n.ends_with("_theme");
    EXPECT_LE(c->duration(), music ? 30.0 : 2.5) << n;
    float peak = 0;
    for (float s : c->samples) peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 0.8f, 1e-3f) << n;
    EXPECT_EQ(synthesise_clip(n)->samples, c->samples) << n;  // the same every run
  }
  EXPECT_EQ(synthesise_clip("cowbell"), nullptr);
}

// A sound made on first play has its length from the start and, once made,
// the very samples of one made at once; the voice table makes it only while
// a device plays, so a silent run never does.
TEST(ClipSynth, SoundsMadeOnFirstPlayAreTheSameAndSilentRunsMakeNone) {
  for (std::string_view n : builtin_clip_names()) {
    ClipPtr lazy = builtin_clip_made_on_first_play(n);
    ClipPtr made = synthesise_clip(n);
    ASSERT_NE(lazy, nullptr) << n;
    EXPECT_FALSE(lazy->samples_made()) << n;
    EXPECT_EQ(lazy->frames(), made->frames()) << n;
    VoiceTable silent;
    EXPECT_NE(silent.start(lazy, {}), 0u) << n;
    EXPECT_FALSE(lazy->samples_made()) << n;
    VoiceTable aloud;
    aloud.set_audible(true);
    aloud.start(lazy, {});
    EXPECT_TRUE(lazy->samples_made()) << n;
    EXPECT_EQ(lazy->samples, made->samples) << n;
    EXPECT_EQ(lazy->frames(), made->frames()) << n;
  }
  EXPECT_EQ(builtin_clip_made_on_first_play("cowbell"), nullptr);
}

TEST(ClipSynth, LoopsJoinTheirEndToTheirStart) {
  for (const char* n :
       {"car_engine", "idle_engine", "wind", "helicopter", "menu_theme", "level_theme"}) {
    ClipPtr c = synthesise_clip(n);
    const auto& s = c->samples;
    // The jump across the join is no bigger than the largest jump inside.
    float largest_step = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
      largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largest_step * 1.01f) << n;
  }
}

}  // namespace
}  // namespace engine
