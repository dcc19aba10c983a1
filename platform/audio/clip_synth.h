#pragma once
// The game's own sounds, made from code so that the repository holds no
// binary sound files. Each is short, mono, 22050 Hz, peak about 0.8, and the
// same on every run (the noise comes from a fixed-seed generator).
//
// Looping sounds ("car_engine", "idle_engine", "wind", "helicopter") contain
// whole cycles of every tone and periodic noise, so their end joins their
// start without a click.

#include <span>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace engine {

// Names of every built-in sound.
std::span<const std::string_view> builtin_clip_names();
// Makes the built-in sound `name`; null for a name that is not built in.
ClipPtr synthesise_clip(std::string_view name);
// The built-in sound `name` with its length known and its samples made when
// it is first played aloud (AudioClip::make_samples): the same samples as
// synthesise_clip. Null for a name that is not built in.
ClipPtr builtin_clip_made_on_first_play(std::string_view name);

}  // namespace engine
