#include "platform/input/input_recorder.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/data/state_digest.h"

namespace engine {

void InputRecorder::start(Json setup, std::string scene, double digest_every) {
  recording_ = true;
  scene_ = std::move(scene);
  steps_ = setup.is_array() ? std::move(setup) : Json::array();
  pending_.clear();
  run_frames_ = 0;
  frames_ = 0;
  digest_every_ = digest_every > 0 ? digest_every : 1;
  next_digest_ = digest_every_;
}

void InputRecorder::note(const InputEvent& event) {
  if (recording_) pending_.push_back(event);
}

void InputRecorder::note_step(Json step) {
  if (!recording_) return;
  flush_run();
  if (!pending_.empty()) {
    Json events = Json::array();
    for (const InputEvent& e : pending_) events.push_back(input_event_json(e));
    steps_.push_back(Json{{"events", std::move(events)}});
    pending_.clear();
  }
  steps_.push_back(std::move(step));
}

void InputRecorder::flush_run() {
  if (run_frames_ == 0) return;
  steps_.push_back(Json{{"frames", run_frames_}, {"dt", run_dt_}});
  run_frames_ = 0;
}

void InputRecorder::input(Engine& engine) {
  if (!recording_) return;
  const float dt = engine.clock().unscaled_delta_time();
  if (!pending_.empty()) {
    flush_run();
    Json events = Json::array();
    for (const InputEvent& e : pending_) events.push_back(input_event_json(e));
    steps_.push_back(Json{{"events", std::move(events)}});
    pending_.clear();
  } else if (run_frames_ > 0 && dt != run_dt_) {
    flush_run();
  }
  run_dt_ = dt;
  ++run_frames_;
  ++frames_;
}

void InputRecorder::render(Engine& engine) {
  if (!recording_ || engine.clock().real_time() + 1e-9 < next_digest_) return;
  flush_run();
  const double at = std::floor(engine.clock().real_time() / digest_every_) * digest_every_;
  steps_.push_back(Json{{"digest", state_digest(engine)}, {"at", at}});
  next_digest_ = at + digest_every_;
}

Json InputRecorder::script(Engine& engine) {
  flush_run();
  Json steps = steps_;
  // Events that came after the last frame never reached the game.
  steps.push_back(
      Json{{"digest", state_digest(engine)}, {"at", engine.clock().real_time()}, {"final", true}});
  return Json{{"scene", scene_}, {"steps", std::move(steps)}};
}

std::string InputRecorder::write(Engine& engine, const std::filesystem::path& file) {
  // One step a line: a recording stays readable and a diff of two shows
  // where they part.
  const Json whole = script(engine);
  std::string text = "{\"scene\": " + whole["scene"].dump() + ", \"steps\": [\n";
  const Json& steps = whole["steps"];
  for (std::size_t i = 0; i < steps.size(); ++i)
    text += "  " + steps[i].dump() + (i + 1 < steps.size() ? ",\n" : "\n");
  text += "]}\n";
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write the recording " + temp.string();
    out << text;
    out.flush();
    if (!out) return "cannot write the recording " + temp.string();
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) return "cannot write the recording " + file.string() + ": " + ec.message();
  return {};
}

}  // namespace engine
