#pragma once
// The clips a game can name: a designer's WAV file under assets/audio/ or one
// of the built-in synthesised sounds (clip_synth.h). Each is looked up once,
// on first use, and shared from then on.
//
// A name "footstep" (or "footstep.wav") reads assets/audio/footstep.wav when
// that file exists, so a designer's file replaces a built-in sound of the same
// name; otherwise the built-in sound of that name is used, its samples made
// when it is first played aloud (a silent run makes none). Names may contain
// sub-folders ("weapons/uzi") but never leave the audio folder.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace engine {

class ClipLibrary {
 public:
  explicit ClipLibrary(std::filesystem::path audio_dir) : audio_dir_(std::move(audio_dir)) {}

  // The clip of this name, or null with `error` set to a message that names
  // the clip and the reason (unknown name, unreadable or unsupported file).
  ClipPtr find(std::string_view name, std::string* error = nullptr);
  // Makes the samples of every built-in sound now (start-up), so that no
  // frame pays for them.
  void preload_builtins();
  const std::filesystem::path& audio_dir() const { return audio_dir_; }

 private:
  std::filesystem::path audio_dir_;
  std::map<std::string, ClipPtr, std::less<>> cache_;
};

}  // namespace engine
