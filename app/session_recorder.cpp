/*
 * Gathers the state a session starts from, hands it to the engine's InputRecorder, and has that
 * recorder write its recording out on a newly logged error or at the end. The constructor settles
 * whether recording is on, start() builds the setup list and sets the error baseline, frame_done()
 * compares the log's error count with that baseline, and finish() writes the requested file.
 * start() has to come before the other two, since they write what it began.
 */
#include "app/session_recorder.h"

#include <chrono>
#include <ctime>
#include <iostream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/data_file.h"
#include "platform/data/settings_store.h"
#include "platform/input/input_event.h"
#include "platform/input/input_recorder.h"
#include "platform/math/random.h"
#include "platform/ui/screen.h"

namespace app {

using engine::Json;

SessionRecorder::SessionRecorder(engine::Engine& game, std::optional<std::filesystem::path> file)
    : game_(game), file_(std::move(file)) {
  // Read once here, so changing the stored setting later does not affect this object.
  on_ = file_.has_value() || game_.settings().get(kRecordSessionKey) == 1;
}

std::filesystem::path SessionRecorder::kept_folder(const std::filesystem::path& progress_folder) {
  std::filesystem::path folder = progress_folder.lexically_normal();
  // A trailing slash leaves an empty filename: "/progress/" becomes "/progress", then
  // "/progress-recordings". Without this step the suffix would name a folder inside the progress
  // folder.
  if (folder.filename().empty()) folder = folder.parent_path();
  folder += "-recordings";
  return folder;
}

void SessionRecorder::start(std::uint64_t seed, const std::string& scene,
                            const std::filesystem::path& input_map) {
  // Seeding comes before the check of on_, so the seed also takes effect in sessions that are not
  // recorded.
  engine::Random::seed(seed);
  errors_seen_ = engine::Log::error_count();
  if (!on_) return;
  Json setup = Json::array();
  setup.push_back(Json{{"seed", seed}});
  if (!input_map.empty()) {
    try {
      setup.push_back(
          Json{{"input_map", engine::read_json_file(input_map, engine::kInputMapLimits)}});
    } catch (const engine::LoadError&) {
      // The window said so already; the replay then uses its assets' map.
    }
  }
  Json keys = Json::object();
  for (const auto& [key, value] : game_.settings().values()) keys[key] = value;
  if (!keys.empty()) setup.push_back(Json{{"set_keys", std::move(keys)}});
  // The screen as the window described it, in the form its events take.
  const auto& screen = game_.service<engine::Screen>();
  engine::InputEvent described;
  described.kind = engine::InputEvent::Kind::ScreenSize;
  described.value = screen.size();
  // 0 stands for an unknown dpi.
  described.amount = screen.dpi_known() ? screen.dpi() : 0;
  const engine::Vec2 safe_max = screen.safe_min() + screen.safe_size();
  // Insets are margins from each edge: with width 1000, safe_min().x 40 and safe width 900,
  // safe_max.x is 940 and the first two values are 40 and 60.
  described.insets = engine::Vec4(screen.safe_min().x, screen.size().x - safe_max.x,
                                  screen.safe_min().y, screen.size().y - safe_max.y);
  setup.push_back(engine::input_event_json(described));
  game_.service<engine::InputRecorder>().start(std::move(setup), scene);
}

void SessionRecorder::frame_done() {
  if (!on_ || engine::Log::error_count() == errors_seen_) return;
  // Taking the new count at once means several errors in one frame give one file, and the next
  // frame does not write again.
  errors_seen_ = engine::Log::error_count();
  if (!game_.has_data_folder()) return;
  const std::filesystem::path folder = kept_folder(game_.settings().folder());
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  char stamp[32];
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // The counter keeps names apart when two recordings fall within the same second.
  const std::filesystem::path file =
      folder / ("error-" + std::string(stamp) + "-" + std::to_string(++kept_) + ".json");
  const std::string error = game_.service<engine::InputRecorder>().write(game_, file);
  // Said on the console, not in the log: a line in the log would count as
  // the next error.
  if (error.empty())
    std::cerr << "mission_game: an error was logged; the session so far is kept in "
              << file.string() << " (replay it with mission_game run-script)\n";
  else
    std::cerr << "mission_game: " << error << '\n';
}

std::string SessionRecorder::finish() {
  // Empty also means there was nothing to write, as when only the stored setting turned recording
  // on.
  if (!on_ || !file_) return {};
  return game_.service<engine::InputRecorder>().write(game_, *file_);
}

}  // namespace app
