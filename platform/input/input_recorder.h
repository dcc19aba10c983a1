#pragma once
// Records a session as a scenario-runner script that replays it headless:
// what set the session up (the seed, the platform, the stored progress, the
// host's answers, the screen), then, frame by frame, the input events that
// entered the engine before each frame (input_event.h) and every frame's
// length. Runs of frames of one length without events are written as one
// step. After each whole second of real time, and at the end, it writes the
// state digest (state_digest.h), which the replay checks: a replay that
// departs from the recording stops at the first second whose state differs.
//
//   { "scene": "MainMenu", "steps": [
//       {"seed": 24301}, {"input_map": {...}}, {"set_keys": {...}},
//       {"screen": [1280, 720]},
//       {"frames": 3, "dt": 0.016667},
//       {"events": [{"pointer": 0, "down": [640, 360]}]}, {"frames": 1, "dt": 0.0171},
//       {"digest": "4f0c9a3e51b27d60", "at": 1}, ...,
//       {"digest": "...", "at": 12.3, "final": true} ] }
//
// The recorder only listens: it never changes what the game does. It keeps
// the steps as the text they are written as, a line each: an hour of play
// holds hundreds of thousands of steps, which as parsed documents would cost
// many times their text.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/subsystem.h"
#include "platform/data/json.h"
#include "platform/input/input_event.h"

namespace engine {

class InputRecorder : public Subsystem {
 public:
  explicit InputRecorder(Engine&) {}
  // First in the frame's input phase (it notes the frame before anything
  // reads the events) and first after the frame (before drawing).
  int order() const override { return -1000; }

  // Starts recording: `setup` are the steps that come before the scene
  // starts, `scene` the scene that starts.
  // `digest_every` is the real time between digests, in seconds.
  void start(Json setup, std::string scene, double digest_every = 1);
  bool recording() const { return recording_; }

  void note(const InputEvent& event);
  // A step of its own that a tool ran between frames (a host's answer set,
  // a scene loaded), written where it fell among the frames.
  void note_step(Json step);
  void input(Engine& engine) override;
  void render(Engine& engine) override;

  // The recording so far as a script's text, ending with the state now as
  // its final digest.
  std::string text(Engine& engine);
  // Writes text() to `file` (through a temporary file and a rename, so a
  // crash never leaves half a recording). Returns an error, or empty.
  std::string write(Engine& engine, const std::filesystem::path& file);

  std::uint64_t frames() const { return frames_; }
  // The memory the steps so far take, in bytes.
  std::size_t bytes() const { return steps_.capacity(); }

 private:
  void flush_run();
  void add_step(const Json& step);
  void add_pending();

  bool recording_ = false;
  std::string scene_;
  std::string steps_;                // one step a line, each line ending in a newline
  std::vector<InputEvent> pending_;  // entered since the last frame began
  float run_dt_ = 0;                 // the run of equal frames being counted
  std::int64_t run_frames_ = 0;
  std::uint64_t frames_ = 0;
  double digest_every_ = 1;
  double next_digest_ = 1;  // real time of the next digest
};

}  // namespace engine
