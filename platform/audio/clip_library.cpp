/*
 * Turns a clip name into a shared clip, asking the cache first, then the audio folder, then the
 * built-in sounds. A name must pass the plain-name check before it becomes a path, and an existing
 * file's real path must lie inside the folder before it is read. Only successes are cached, so a
 * failed name is tried afresh on the next call.
 */
#include "platform/audio/clip_library.h"

#include "platform/audio/clip_synth.h"
#include "platform/data/asset_name.h"

namespace engine {

ClipPtr ClipLibrary::find(std::string_view name, std::string* error) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  auto set_error = [&](const std::string& what) {
    if (error) *error = what;
    return nullptr;
  };
  if (!is_plain_asset_name(name))
    return set_error("sound clip \"" + std::string(name) +
                     "\": a clip name must be a relative path inside the audio folder");

  std::filesystem::path file = audio_dir_ / std::string(name);
  // The ending is appended, not swapped: "uzi.v2" becomes "uzi.v2.wav".
  if (file.extension() != ".wav") file += ".wav";
  ClipPtr clip;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    // A link inside the folder may point anywhere; what it points at counts.
    if (!real_path_inside(file, audio_dir_))
      return set_error("sound clip \"" + std::string(name) + "\" (" + file.string() +
                       ") leads outside the audio folder");
    try {
      clip = load_wav(file, std::string(name));
    } catch (const AudioFileError& e) {
      return set_error(std::string("sound clip \"") + std::string(name) + "\": " + e.what());
    }
  } else {
    clip = builtin_clip_made_on_first_play(name);
    if (!clip)
      return set_error("unknown sound clip \"" + std::string(name) +
                       "\" (not a built-in sound, and there is no " + file.string() + ")");
  }
  cache_.emplace(std::string(name), clip);
  return clip;
}

void ClipLibrary::preload_builtins() {
  // Going through find lets a designer's file take the built-in's place here too; a name that
  // fails to load is skipped.
  for (std::string_view n : builtin_clip_names())
    if (ClipPtr c = find(n)) c->make_samples();
}

}  // namespace engine
