/*
 * Collects a session's events and frame lengths as lines of JSON, which text() wraps into one
 * script. Events gather in pending_ through note(), and input() writes them ahead of the frame
 * they belong to; frames of equal length are merely counted as an open run. That run is not yet in
 * steps_, so while recording, flush_run() must come before any other step is added, or the order
 * of the replay would change.
 */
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
  steps_.clear();
  if (setup.is_array())
    for (const Json& step : setup) add_step(step);
  pending_.clear();
  run_frames_ = 0;
  frames_ = 0;
  // Zero or a negative interval falls back to one second; render() divides by it.
  digest_every_ = digest_every > 0 ? digest_every : 1;
  next_digest_ = digest_every_;
}

void InputRecorder::note(const InputEvent& event) {
  if (recording_) pending_.push_back(event);
}

void InputRecorder::add_step(const Json& step) {
  steps_ += step.dump();
  steps_ += '\n';
}

void InputRecorder::add_pending() {
  if (pending_.empty()) return;
  Json events = Json::array();
  for (const InputEvent& e : pending_) events.push_back(input_event_json(e));
  add_step(Json{{"events", std::move(events)}});
  pending_.clear();
}

void InputRecorder::note_step(Json step) {
  if (!recording_) return;
  // Oldest first: the frames already run, then the events since, then the step itself.
  flush_run();
  add_pending();
  add_step(step);
}

void InputRecorder::flush_run() {
  if (run_frames_ == 0) return;
  add_step(Json{{"frames", run_frames_}, {"dt", run_dt_}});
  run_frames_ = 0;
}

void InputRecorder::input(Engine& engine) {
  if (!recording_) return;
  const float dt = engine.clock().unscaled_delta_time();
  if (!pending_.empty()) {
    flush_run();
    // Compared exactly, since a replay needs the very same lengths: three frames of 0.016 and one
    // of 0.017 become two steps.
    add_pending();
  } else if (run_frames_ > 0 && dt != run_dt_) {
    flush_run();
  }
  run_dt_ = dt;
  ++run_frames_;
  ++frames_;
}

void InputRecorder::render(Engine& engine) {
  // The small tolerance lets a clock that rounding left just short of the mark still count.
  if (!recording_ || engine.clock().real_time() + 1e-9 < next_digest_) return;
  flush_run();
  // Rounded down to a multiple of the interval: with 1 second, a frame at 3.4 is noted as 3 and
  // the next digest is due at 4. A long frame that passes several marks writes one digest.
  const double at = std::floor(engine.clock().real_time() / digest_every_) * digest_every_;
  add_step(Json{{"digest", state_digest(engine)}, {"at", at}});
  next_digest_ = at + digest_every_;
}

std::string InputRecorder::text(Engine& engine) {
  flush_run();
  // One step a line: a recording stays readable and a diff of two shows
  // where they part. Events that came after the last frame never reached
  // the game, so the final digest closes it.
  const std::string last = Json{
      {"digest", state_digest(engine)},
      {"at", engine.clock().real_time()},
      {"final", true}}.dump();
  std::string text;
  text.reserve(steps_.size() + steps_.size() / 8 + last.size() + 64);
  text += "{\"scene\": " + Json(scene_).dump() + ", \"steps\": [\n";
  std::size_t at = 0;
  while (at < steps_.size()) {
    // Always found, because add_step() ends each step with a newline.
    const std::size_t end = steps_.find('\n', at);
    text += "  ";
    text.append(steps_, at, end - at);
    text += ",\n";
    at = end + 1;
  }
  text += "  " + last + "\n]}\n";
  return text;
}

std::string InputRecorder::write(Engine& engine, const std::filesystem::path& file) {
  const std::string text = this->text(engine);
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write the recording " + temp.string();
    out << text;
    out.flush();
    // Checked again after the flush, which brings out write errors such as a full disk.
    if (!out) return "cannot write the recording " + temp.string();
  }
  std::error_code ec;
  // The stream was closed at the end of the block above, so the whole text is in the temporary
  // file before it takes the final name.
  std::filesystem::rename(temp, file, ec);
  if (ec) return "cannot write the recording " + file.string() + ": " + ec.message();
  return {};
}

}  // namespace engine
