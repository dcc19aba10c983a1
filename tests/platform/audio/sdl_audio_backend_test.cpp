// The real device path, run under SDL's dummy audio driver (no sound card):
// the device thread mixes the playing sources and moves them on in real time.

#include "platform/audio/sdl_audio_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class SdlAudioBackendTest : public testing::EngineTest {
 protected:
  SdlAudioBackendTest() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

  // Waits up to ten seconds of wall time for `done` (a loaded two-core CI
  // machine running sanitised tests in parallel can be slow to schedule the
  // device thread).
  template <class F>
  static bool eventually(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

TEST_F(SdlAudioBackendTest, DeviceThreadMixesPlayingSourcesAndAdvancesThem) {
  Audio& audio = engine().service<Audio>();
  ASSERT_TRUE(audio.open_device()) << (log_.lines().empty() ? "" : log_.lines().back());
  SdlAudioBackend* device = audio.device();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->driver(), "dummy");
  EXPECT_GT(device->sample_rate(), 0);

  GameObject& o = engine().create_object("Engine");
  auto* s = o.add_component<AudioSource>();
  s->set_clip(audio.clips().find("car_engine"));
  s->set_loop(true);
  s->set_mute(true);
  s->play();
  // Muted: the device runs and the voice moves on, but all it hears is silence.
  ASSERT_TRUE(eventually([&] { return s->time() > 0.05; }));
  EXPECT_EQ(device->peak(), 0.0f);
  EXPECT_GT(device->frames_rendered(), 0u);

  s->set_mute(false);
  EXPECT_TRUE(eventually([&] { return device->peak() > 0.1f; }));
  EXPECT_TRUE(s->is_playing());

  // Frames of the game loop do not move device voices on by themselves.
  s->set_enabled(false);
  EXPECT_EQ(audio.voices().size(), 0u);

  audio.use_silent();
  EXPECT_EQ(audio.device(), nullptr);
  EXPECT_EQ(audio.backend().name(), "silent");
}

}  // namespace
}  // namespace engine
