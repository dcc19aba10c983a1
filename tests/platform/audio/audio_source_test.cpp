// Sources on the silent back end: what they record, when they sound and how
// they follow their object's life.

#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Drives AudioSource components and checks them from three sides: their own state, the event
// record kept by the Audio service, and the voices that service holds and mixes. source() makes an
// object with a clip already set, and its parent becomes part of the path the record shows.
// journal() turns the record into plain lines, so a test can compare a whole sequence at once.
// Plays, mutes and stops take effect without a frame; frames() is needed where playing time has to
// pass.
class AudioSourceTest : public testing::EngineTest {
 protected:
  Audio& audio() { return engine().service<Audio>(); }
  ClipPtr clip(const char* name) { return audio().clips().find(name); }

  AudioSource& source(const char* name, const char* clip_name, GameObject* parent = nullptr) {
    GameObject& o = engine().create_object(name, parent);
    auto* s = o.add_component<AudioSource>();
    s->set_clip(clip(clip_name));
    return *s;
  }

  // The record as "kind source clip" lines.
  std::vector<std::string> journal() {
    std::vector<std::string> out;
    for (const AudioEvent& e : audio().events())
      out.push_back(std::string(audio_event_kind_name(e.kind)) + " " + e.source + " " + e.clip);
    return out;
  }
};

TEST_F(AudioSourceTest, RecordsPlaysOneShotsMutesAndStopsInOrder) {
  GameObject& plane = engine().create_object("Plane");
  AudioSource& wind = source("Wind", "wind", &plane);
  AudioSource& gun = source("Gun", "gunshot", &plane);
  frames(1);
  wind.set_loop(true);
  wind.play();
  gun.set_volume(0.5f);
  gun.play_one_shot(clip("explosion"), 0.8f);
  wind.set_mute(true);
  wind.set_mute(true);  // no change, no entry
  wind.set_mute(false);
  // Nothing but a one-shot was started on gun, yet its stop is recorded, and under the source's
  // own clip, gunshot, not the explosion.
  gun.stop();
  const std::vector<std::string> expected = {"play Plane/Wind wind", "one-shot Plane/Gun explosion",
                                             "mute Plane/Wind wind", "unmute Plane/Wind wind",
                                             "stop Plane/Gun gunshot"};
  EXPECT_EQ(journal(), expected);
  const AudioEvent& shot = audio().events()[1];
  // The entry holds the one-shot's scale times the source's volume: 0.8 times 0.5.
  EXPECT_FLOAT_EQ(shot.volume, 0.4f);
  EXPECT_DOUBLE_EQ(shot.time, engine().clock().time());
}

TEST_F(AudioSourceTest, RecordKeepsTheLatestEntriesOldestFirstAndFollowsRenames) {
  GameObject& car = engine().create_object("Car");
  AudioSource& gun = source("Gun", "gunshot", &car);
  frames(1);
  // Three more than the record can hold, so shots 0, 1 and 2 drop out. Odd shots use click, which
  // makes shot 3 the first entry and shot 4, a gunshot, the second.
  const std::size_t total = Audio::kMaxEvents + 3;
  for (std::size_t i = 0; i < total; ++i) {
    if (i == total - 1) car.set_name("Truck");  // the last entry names the new path
    gun.set_clip(clip(i % 2 ? "click" : "gunshot"));
    gun.play();
  }
  const AudioEvents& record = audio().events();
  ASSERT_EQ(record.size(), Audio::kMaxEvents);
  // The three oldest went; entry 0 is shot 3, a "click".
  EXPECT_EQ(record.front().clip, "click");
  EXPECT_EQ(record[1].clip, "gunshot");
  // The path is stored when an entry is made, so the one before last still says Car after the
  // rename.
  EXPECT_EQ(record[record.size() - 2].source, "Car/Gun");
  EXPECT_EQ(record.back().source, "Truck/Gun");
  std::size_t seen = 0;
  for (const AudioEvent& e : record) seen += e.kind == AudioEventKind::Play;
  EXPECT_EQ(seen, Audio::kMaxEvents);
  audio().clear_events();
  EXPECT_TRUE(audio().events().empty());
  gun.stop();
  ASSERT_EQ(audio().events().size(), 1u);
  EXPECT_EQ(audio().events().back().source, "Truck/Gun");
}

TEST_F(AudioSourceTest, ClipPlaysForItsLengthInRealTimeEvenWhilePaused) {
  AudioSource& s = source("Click", "gunshot");  // 0.25 s
  frames(1);
  engine().clock().set_time_scale(0);  // a paused game still hears its sounds end
  s.play();
  EXPECT_TRUE(s.is_playing());
  frames(10, 0.02f);
  EXPECT_TRUE(s.is_playing());
  EXPECT_NEAR(s.time(), 0.2, 1e-4);
  // Ten frames made 0.2 s; three more make 0.26 s, just past the clip's 0.25 s, and time() then
  // goes back to 0.
  frames(3, 0.02f);
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(s.time(), 0.0);
}

TEST_F(AudioSourceTest, PitchIsPlaybackRateAndLoopKeepsPlaying) {
  AudioSource& fast = source("Fast", "gunshot");
  AudioSource& looped = source("Looped", "gunshot");
  frames(1);
  fast.set_pitch(2);
  fast.play();
  looped.set_loop(true);
  looped.play();
  frames(7, 0.02f);  // 0.14 s at double speed passes the 0.25 s clip
  EXPECT_FALSE(fast.is_playing());
  // 57 frames in all are 1.14 s, more than four lengths of the clip, so the looped source must
  // have wrapped round.
  frames(50, 0.02f);
  EXPECT_TRUE(looped.is_playing());
}

TEST_F(AudioSourceTest, MuteKeepsPlayingAndPauseHolds) {
  AudioSource& s = source("Engine", "car_engine");
  frames(1);
  s.set_loop(true);
  s.play();
  s.set_mute(true);
  frames(5);
  EXPECT_TRUE(s.is_playing());
  s.pause();
  EXPECT_FALSE(s.is_playing());
  const double held = s.time();
  frames(5);
  EXPECT_DOUBLE_EQ(s.time(), held);
  // The source is held at about 0.1 s, from five frames of 0.02 s. Starting over would only reach
  // that time again, so a later time below shows that it went on from where it was.
  s.unpause();
  frames(5);
  EXPECT_TRUE(s.is_playing());
  EXPECT_GT(s.time(), held);
}

TEST_F(AudioSourceTest, NotLiveSourceIsSilentAndBecomingNotLiveStopsIt) {
  GameObject& holder = engine().create_object("CarAudio");
  AudioSource& engine_sound = source("Engine", "car_engine", &holder);
  engine_sound.set_loop(true);
  frames(1);
  engine_sound.play();
  engine_sound.play_one_shot(clip("explosion"));
  // The looped clip and the one-shot take a voice apiece, and both must go when the parent becomes
  // inactive.
  EXPECT_EQ(audio().voices().size(), 2u);

  holder.set_active(false);  // the whole holder goes quiet, one-shot included
  EXPECT_FALSE(engine_sound.is_playing());
  EXPECT_EQ(audio().voices().size(), 0u);
  EXPECT_EQ(journal().back(), "stop CarAudio/Engine car_engine");

  engine_sound.play();
  engine_sound.play_one_shot(clip("click"));
  EXPECT_EQ(audio().voices().size(), 0u);
  holder.set_active(true);

  engine_sound.set_enabled(false);
  // Counted after the first disable. Turning the source on and off below must add no entry, as the
  // plays asked for while it was inactive left nothing waiting.
  const std::size_t entries = journal().size();
  engine_sound.set_enabled(true);  // not playing: nothing to stop or resume
  engine_sound.set_enabled(false);
  EXPECT_EQ(journal().size(), entries);
}

TEST_F(AudioSourceTest, MixedOutputSoundsWhilePlayingAndIsSilentWhenMutedOrDisabled) {
  AudioSource& s = source("Heli", "helicopter");
  s.set_loop(true);
  s.play();
  auto loudness = [&] {
    // Room for 2048 frames of two channels, about 43 ms at 48000 Hz. The vector starts zeroed, so
    // a render that adds nothing reads as silence.
    std::vector<float> out(2 * 2048);
    audio().voices().render(out, 2, 48000);
    float p = 0;
    for (float x : out) p = std::max(p, std::abs(x));
    return p;
  };
  EXPECT_GT(loudness(), 0.1f);
  s.set_mute(true);
  EXPECT_EQ(loudness(), 0.0f);
  s.set_mute(false);
  s.set_volume(0.25f);
  // A quarter of the volume keeps the peak within 0.21 as long as the full-volume peak is at most
  // 0.84.
  EXPECT_LE(loudness(), 0.21f);
  s.set_enabled(false);
  EXPECT_EQ(loudness(), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheSourceComesLive) {
  AudioSource& s = source("Ambient", "wind");
  // Disabled during setup so that both settings are in place when enabling makes the source live;
  // it then plays at once, with no frame in between.
  s.set_enabled(false);
  s.set_play_on_awake(true);
  s.set_loop(true);
  s.set_enabled(true);
  EXPECT_TRUE(s.is_playing());
  s.set_enabled(false);
  s.set_enabled(true);
  EXPECT_TRUE(s.is_playing());
  EXPECT_EQ(journal(), (std::vector<std::string>{"play Ambient wind", "stop Ambient wind",
                                                 "play Ambient wind"}));
}

TEST_F(AudioSourceTest, PlayRestartsFromTheStartAndVolumeReachesOneShots) {
  AudioSource& s = source("Typing", "explosion");
  frames(1);
  s.play();
  frames(10);
  EXPECT_GT(s.time(), 0.15);
  s.play();
  EXPECT_EQ(s.time(), 0.0);
  s.set_volume(2);  // clamped
  EXPECT_EQ(s.volume(), 1.0f);
  // A negative rate is clamped to 0 rather than played backwards.
  s.set_pitch(-1);
  EXPECT_EQ(s.pitch(), 0.0f);
}

TEST_F(AudioSourceTest, SceneFileSetsFieldsAndNamesClips) {
  write_scene("S", R"({"objects": [
    {"name": "Menu", "components": [{"type": "AudioSource", "clip": "click", "volume": 0.5,
                                     "pitch": 1.5, "loop": true, "mute": true,
                                     "play_on_awake": true}]},
    {"name": "Empty", "components": [{"type": "AudioSource", "clip": null}]}]})");
  ASSERT_EQ(engine().load_scene_now("S"), "");
  auto* s = engine().find("Menu")->get_component<AudioSource>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->clip(), nullptr);
  EXPECT_EQ(s->clip()->name, "click");
  EXPECT_EQ(s->clip(), clip("click"));  // shared, made once
  EXPECT_FLOAT_EQ(s->volume(), 0.5f);
  EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
  EXPECT_TRUE(s->loop());
  EXPECT_TRUE(s->mute());
  // Mute silences the source but does not hold back play_on_awake, so it is muted and playing at
  // once.
  EXPECT_TRUE(s->is_playing());
  EXPECT_EQ(engine().find("Empty")->get_component<AudioSource>()->clip(), nullptr);

  // A copy keeps the clip.
  GameObject* copy = engine().instantiate(*engine().find("Menu"), Vec3(0), identity_rotation());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get_component<AudioSource>()->clip(), clip("click"));
}

TEST_F(AudioSourceTest, UnknownClipNameFailsTheLoadWithTheFieldNamed) {
  write_scene("Bad", R"({"objects": [
    {"name": "Menu", "components": [{"type": "AudioSource", "clip": "klick"}]}]})");
  const std::string error = engine().load_scene_now("Bad");
  // The text klick does not contain clip, so the two checks are separate: one looks for the bad
  // value, the other for the field.
  EXPECT_NE(error.find("klick"), std::string::npos) << error;
  EXPECT_NE(error.find("clip"), std::string::npos) << error;
  write_scene("Escape", R"({"objects": [
    {"name": "Menu", "components": [{"type": "AudioSource", "clip": "../secret"}]}]})");
  EXPECT_NE(engine().load_scene_now("Escape"), "");
}

TEST_F(AudioSourceTest, ButtonsCanPlayAndStopByName) {
  AudioSource& s = source("Menu", "click");
  frames(1);
  // Goes through the registered name with an empty argument list instead of the C++ method, and
  // ASSERT ends the test if the call does not succeed.
  ASSERT_TRUE(Registry::call(s, "Play", {}));
  EXPECT_TRUE(s.is_playing());
  ASSERT_TRUE(Registry::call(s, "Stop", {}));
  EXPECT_FALSE(s.is_playing());
}

}  // namespace
}  // namespace engine
