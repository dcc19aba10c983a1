// A long recorded session stays small in memory and writes a whole replay.

#include "platform/input/input_recorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/data/json.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class InputRecorderTest : public testing::EngineTest {};

// Play as the monkey plays it (a finger moving every few frames) once cost
// the recorder some 200 bytes a frame as parsed steps, and over an hour grew
// the monkey's resident memory past its limit; kept as text it is a few tens.
TEST_F(InputRecorderTest, HalfAnHourOfPlayKeepsSmallAndWritesEveryStep) {
  InputRecorder& recorder = engine().service<InputRecorder>();
  recorder.start(Json::array({Json{{"seed", 7}}}), "Empty");
  constexpr int kFrames = 90000;  // half an hour at 50 frames a second
  int events = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (frame % 6 == 0) {
      InputEvent e;
      e.kind = frame % 12 == 0 ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerMove;
      e.pointer = 1;
      e.value = Vec2(100.5f + static_cast<float>(frame % 97), 300.25f);
      recorder.note(e);
      ++events;
    }
    engine().step(0.02f);
  }
  EXPECT_EQ(recorder.frames(), static_cast<std::uint64_t>(kFrames));
  EXPECT_LT(recorder.bytes(), static_cast<std::size_t>(kFrames) * 40);

  const auto file = dir_.path() / "hour.json";
  ASSERT_EQ(recorder.write(engine(), file), "");
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Json script = Json::parse(text);
  EXPECT_EQ(script["scene"], "Empty");
  const Json& steps = script["steps"];
  ASSERT_GT(steps.size(), 2u);
  EXPECT_EQ(steps[0]["seed"], Json(7));
  int event_steps = 0, digests = 0;
  std::int64_t frames = 0;
  for (const Json& step : steps) {
    if (step.contains("events")) event_steps += static_cast<int>(step["events"].size());
    if (step.contains("frames")) frames += step["frames"].get<std::int64_t>();
    if (step.contains("digest")) ++digests;
  }
  EXPECT_EQ(event_steps, events);
  EXPECT_EQ(frames, kFrames);
  // One a second (the last whole second may fall a hair after the end), and
  // the final one.
  EXPECT_GE(digests, 1800);
  EXPECT_LE(digests, 1801);
  EXPECT_EQ(steps[steps.size() - 1]["final"], Json(true));
}

}  // namespace
}  // namespace engine
