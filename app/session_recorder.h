#pragma once
// Records a played session so that `mission_game run-script FILE.json`
// replays it headless (platform/input/input_recorder.h says what a recording
// holds). On with --record FILE (written when the game ends) or with the
// stored setting "Settings.RecordSession" at 1. While it is on, an error line
// in the log (a failed load, bad data) keeps the recording so far in the
// folder beside the progress folder ("<progress folder>-recordings"), so that
// a report of the fault carries its replay.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace app {

class SessionRecorder {
 public:
  static constexpr const char* kRecordSessionKey = "Settings.RecordSession";

  // `file` from --record; without it the stored setting decides.
  SessionRecorder(engine::Engine& game, std::optional<std::filesystem::path> file);
  // Seeds the game's random numbers and, when recording, notes what the
  // session starts from. Call just before the first scene loads, once the
  // screen has its size.
  // `input_map` is the file the window maps the keys with; the recording
  // carries its contents, so that a replay maps them the same way anywhere.
  void start(std::uint64_t seed, const std::string& scene,
             const std::filesystem::path& input_map = {});
  // After every frame: keeps the recording when an error was logged.
  void frame_done();
  // Writes the --record file; returns an error, or empty.
  std::string finish();

  bool recording() const { return on_; }
  // Where recordings kept after an error go.
  static std::filesystem::path kept_folder(const std::filesystem::path& progress_folder);

 private:
  engine::Engine& game_;
  std::optional<std::filesystem::path> file_;
  bool on_ = false;
  std::uint64_t errors_seen_ = 0;
  int kept_ = 0;
};

}  // namespace app
