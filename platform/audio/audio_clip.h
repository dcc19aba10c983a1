#pragma once
// Sound clips: decoded PCM samples shared by every source that plays them.
//
// A clip never changes once made, so one copy is shared (also with the audio
// device's thread) through `ClipPtr`. Scene files name clips by string: a
// built-in synthesised sound ("click", "gunshot", ...) or a designer's WAV
// file under assets/audio/ (see ClipLibrary).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/field_codec.h"

namespace engine {

struct AudioClip {
  std::string name;
  int channels = 1;         // interleaved in `samples`
  int sample_rate = 22050;  // frames per second
  // -1..1, frames * channels values. Empty for a sound made on first play
  // (set_maker) until make_samples runs.
  mutable std::vector<float> samples;

  std::size_t frames() const {
    if (maker_) return pending_frames_;
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double duration() const { return sample_rate > 0 ? double(frames()) / sample_rate : 0.0; }

  // A sound of `frames` frames whose samples `make` returns when it is first
  // played aloud, so that loading and silent runs never pay for it.
  void set_maker(std::size_t frames, std::function<std::vector<float>()> make) {
    pending_frames_ = frames;
    maker_ = std::move(make);
  }
  bool samples_made() const { return !maker_; }
  // Makes the samples now, once. Main thread only, and before the clip can
  // reach the sound device's thread (the voice table sees to that).
  void make_samples() const {
    if (!maker_) return;
    samples = maker_();
    samples.resize(pending_frames_ * static_cast<std::size_t>(channels), 0.0f);
    maker_ = nullptr;
  }

 private:
  std::size_t pending_frames_ = 0;
  mutable std::function<std::vector<float>()> maker_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// A sound file that cannot be read. The message names the file and says what
// is wrong with it.
struct AudioFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a RIFF/WAVE file of 16-bit PCM or 32-bit float samples (plain or
// extensible header), any channel count up to 8. Anything else (8- or 24-bit,
// compressed formats, a damaged or truncated file) throws AudioFileError.
ClipPtr load_wav(const std::filesystem::path& file, std::string clip_name);
// The same from bytes in memory; `label` names the source in messages.
ClipPtr decode_wav(std::span<const std::uint8_t> bytes, std::string clip_name,
                   const std::string& label);

// Scene-file form of a clip: its name as a string, or null for none. The name
// is looked up in the engine's clip library while the file loads; an unknown
// name or an unreadable WAV fails the load.
template <>
struct FieldCodec<ClipPtr> {
  static const char* kind() { return "sound clip"; }
  static void read(JsonView j, ClipPtr& v, LoadContext& ctx);
  static Json write(const ClipPtr& v, SaveContext&) { return v ? Json(v->name) : Json(nullptr); }
};

}  // namespace engine
