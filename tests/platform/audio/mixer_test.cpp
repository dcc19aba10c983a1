// The mixing function and the voice table, without a device.

#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/voice_table.h"

namespace engine {
namespace {

// A mono clip whose sample k is k / frames: a ramp, so that where a voice
// reads is visible in the output.
ClipPtr ramp(int frames, int rate) {
  auto c = std::make_shared<AudioClip>();
  c->name = "ramp";
  c->sample_rate = rate;
  for (int k = 0; k < frames; ++k) c->samples.push_back(float(k) / float(frames));
  return c;
}

ClipPtr constant(float value, int frames, int rate, int channels = 1) {
  auto c = std::make_shared<AudioClip>();
  c->name = "constant";
  c->sample_rate = rate;
  c->channels = channels;
  // Samples are interleaved, so a clip of `frames` frames holds frames * channels values; its
  // playing time follows from the frames, not the samples.
  c->samples.assign(static_cast<std::size_t>(frames * channels), value);
  return c;
}

// Uses absolute values, so a negative swing counts as much as a positive one; an empty buffer
// gives 0.
float peak(const std::vector<float>& s) {
  float p = 0;
  for (float x : s) p = std::max(p, std::abs(x));
  return p;
}

TEST(Mixer, PlayingVoiceSoundsAndMutedPausedOrFinishedOnesAreSilent) {
  struct Case {
    const char* what;
    bool muted, paused, finished;
    float volume;
    bool audible;
  };
  const Case cases[] = {{"playing", false, false, false, 1.0f, true},
                        {"muted", true, false, false, 1.0f, false},
                        {"paused", false, true, false, 1.0f, false},
                        {"finished", false, false, true, 1.0f, false},
                        {"volume 0", false, false, false, 0.0f, false}};
  for (const Case& c : cases) {
    Voice v;
    v.clip = constant(0.5f, 1000, 1000);
    v.muted = c.muted;
    v.paused = c.paused;
    v.finished = c.finished;
    v.volume = c.volume;
    std::vector<Voice> voices{v};
    // The buffer starts at 9, far outside the sample range, so a mix that left it alone or added
    // to it would fail the silent rows, whose peak must be exactly 0.
    std::vector<float> out(200, 9.0f);
    mix_voices(voices, out, 2, 1000);
    EXPECT_EQ(peak(out) > 0.4f, c.audible) << c.what;
    if (!c.audible) {
      EXPECT_EQ(peak(out), 0.0f) << c.what;
    }
  }
}

TEST(Mixer, MutedVoiceKeepsAdvancingAndPausedHoldsItsPlace) {
  std::vector<Voice> voices(2);
  for (Voice& v : voices) v.clip = constant(0.5f, 1000, 1000);
  voices[0].muted = true;
  voices[1].paused = true;
  std::vector<float> out(100);
  mix_voices(voices, out, 1, 1000);
  // Muting only silences the output: 100 output frames at the clip's own rate still bring the
  // voice to clip frame 100, while the paused one stays at 0.
  EXPECT_DOUBLE_EQ(voices[0].position, 100.0);
  EXPECT_DOUBLE_EQ(voices[1].position, 0.0);
}

TEST(Mixer, PitchTwoReadsTheClipTwiceAsFastAndEndsInHalfTheTime) {
  std::vector<Voice> voices(2);
  for (Voice& v : voices) v.clip = ramp(1000, 1000);
  voices[1].pitch = 2;
  // Left column: pitch 1; right: pitch 2, mixed separately into mono.
  std::vector<float> slow(400), fast(400);
  // Spans over one vector let each voice be mixed alone while its position is written back to that
  // vector, which the joint mix below goes on from.
  mix_voices(std::span(voices).first(1), slow, 1, 1000);
  mix_voices(std::span(voices).subspan(1), fast, 1, 1000);
  for (int k = 0; k < 400; k += 37) {
    EXPECT_NEAR(slow[k], k / 1000.0f, 1e-6f);
    EXPECT_NEAR(fast[k], 2 * k / 1000.0f, 1e-6f);
  }
  // Another 100 output frames finish the fast voice (1000 clip frames read
  // in 500 output frames); the slow one is half-way.
  std::vector<float> more(100);
  // The voices stand at clip frames 400 and 800 here; 100 more output frames bring them to 500 and
  // 1000, and reaching the frame count finishes the second.
  mix_voices(voices, more, 1, 1000);
  EXPECT_FALSE(voices[0].finished);
  EXPECT_DOUBLE_EQ(voices[0].position, 500.0);
  EXPECT_TRUE(voices[1].finished);
}

TEST(Mixer, ResamplesByRateWithLinearInterpolation) {
  // A 1000 Hz clip played out at 2000 Hz: every other output sample falls
  // between two clip samples.
  std::vector<Voice> voices(1);
  voices[0].clip = ramp(100, 1000);
  std::vector<float> out(8);
  mix_voices(voices, out, 1, 2000);
  // Each output frame moves 1000 / 2000 = 0.5 clip frames. Output 1 reads position 0.5, half-way
  // between 0 and 0.01; output 3 reads 1.5; eight outputs end at 4.
  EXPECT_NEAR(out[1], 0.005f, 1e-6f);
  EXPECT_NEAR(out[3], 0.015f, 1e-6f);
  EXPECT_DOUBLE_EQ(voices[0].position, 4.0);
}

TEST(Mixer, LoopWrapsAndOneShotEndsWithSilence) {
  std::vector<Voice> voices(1);
  voices[0].clip = ramp(10, 1000);
  voices[0].loop = true;
  std::vector<float> out(25);
  mix_voices(voices, out, 1, 1000);
  EXPECT_FALSE(voices[0].finished);
  EXPECT_NEAR(out[12], 0.2f, 1e-6f);  // frame 2 of the second pass
  // Two passes take 20 of the 25 frames, so the position wraps to 5 instead of growing.
  EXPECT_DOUBLE_EQ(voices[0].position, 5.0);

  voices[0].loop = false;
  voices[0].position = 0;
  // `out` still holds the looped samples, 0.2 at index 12, so the silence expected there must be
  // written by the mix after the clip's ten frames.
  mix_voices(voices, out, 1, 1000);
  EXPECT_TRUE(voices[0].finished);
  EXPECT_EQ(out[12], 0.0f);
}

TEST(Mixer, SumsVoicesAndClampsTheResult) {
  std::vector<Voice> voices(3);
  for (Voice& v : voices) v.clip = constant(0.5f, 100, 1000);
  voices[0].volume = 0.5f;
  std::vector<float> out(10);
  mix_voices(std::span(voices).first(2), out, 1, 1000);
  // 0.5 * 0.5 + 0.5 = 0.75 stays below the limit; with the third voice the sum is 1.25 and is
  // clamped to 1.
  EXPECT_NEAR(out[0], 0.75f, 1e-6f);
  mix_voices(voices, out, 1, 1000);
  EXPECT_EQ(out[0], 1.0f);
}

TEST(Mixer, ChannelMapping) {
  // Stereo clip with left 0.2, right 0.6.
  auto stereo = std::make_shared<AudioClip>();
  stereo->channels = 2;
  stereo->sample_rate = 1000;
  for (int k = 0; k < 50; ++k) stereo->samples.insert(stereo->samples.end(), {0.2f, 0.6f});
  std::vector<Voice> voices(1);
  voices[0].clip = stereo;
  std::vector<float> mono(4), two(4);
  mix_voices(voices, mono, 1, 1000);
  // One output channel gets the mean of the two, (0.2 + 0.6) / 2, not their sum.
  EXPECT_NEAR(mono[0], 0.4f, 1e-6f);
  mix_voices(voices, two, 2, 1000);
  EXPECT_NEAR(two[0], 0.2f, 1e-6f);
  EXPECT_NEAR(two[1], 0.6f, 1e-6f);
}

TEST(VoiceTable, AdvanceFinishesVoicesInPlaybackTimeAndDropsThem) {
  VoiceTable table;
  const VoiceId a = table.start(constant(0.5f, 1000, 1000), {});
  const VoiceId b =
      table.start(constant(0.5f, 1000, 1000), VoiceSettings{1, 2, false, false, false});
  // Without a clip nothing starts, and the id returned is 0, so 0 can stand for "no voice".
  EXPECT_EQ(table.start(nullptr, {}), 0u);
  // Both clips last one second. After 0.6 s the second voice, at pitch 2, would be at 1.2 s, past
  // its end, so only the first remains.
  table.advance(0.6);
  EXPECT_TRUE(table.active(a));
  EXPECT_NEAR(table.position(a), 0.6, 1e-9);
  EXPECT_FALSE(table.active(b));
  EXPECT_EQ(table.size(), 1u);
  table.stop(a);
  EXPECT_FALSE(table.active(a));
  EXPECT_EQ(table.position(a), 0.0);
}

TEST(VoiceTable, RejectsUnsafeSettings) {
  VoiceTable table;
  const VoiceId id =
      table.start(constant(0.5f, 1000, 1000), VoiceSettings{NAN, -3, false, false, false});
  std::vector<float> out(10);
  table.render(out, 1, 1000);
  EXPECT_EQ(peak(out), 0.0f);  // NaN volume reads as 0, negative pitch as 0
  // At pitch 0 a voice never reaches its end, so it stays active in its place until it is stopped.
  EXPECT_TRUE(table.active(id));
  EXPECT_EQ(table.position(id), 0.0);
}

TEST(VoiceTable, MasterGainScalesTheWholeMix) {
  VoiceTable table;
  table.start(constant(0.5f, 1000, 1000), {});
  table.start(constant(0.25f, 1000, 1000), {});
  std::vector<float> out(10);
  table.set_master_gain(0.5f);
  table.render(out, 1, 1000);
  EXPECT_FLOAT_EQ(peak(out), 0.375f);
  table.set_master_gain(NAN);  // a bad value leaves the sound at full
  table.render(out, 1, 1000);
  EXPECT_FLOAT_EQ(peak(out), 0.75f);
}

}  // namespace
}  // namespace engine
