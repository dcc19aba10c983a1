#pragma once
// The audio service: the clip library, the voices now sounding, the back end
// that plays them, and the record of what was played.
//
//   auto& audio = engine.service<Audio>();      // silent until asked
//   audio.open_device();                        // desktop game with sound
//   ClipPtr c = audio.clips().find("gunshot");
//   audio.clips().preload_builtins();           // at start-up, off the frame
//
// Clips are found on first use otherwise (a scene file naming one finds it
// while loading); a built-in sound's samples are made only when it is first
// played through the sound device, so a silent run (tests, tools, headless
// play) makes none.
//
// Sources (audio_source.h) start, change and stop voices; voices move on in
// real time (the frame's unscaled length, or the device's own clock), so a
// paused game (time scale 0) still hears its sounds finish.
//
// The record: every play, one-shot, stop, pause, mute and unmute of a
// source, with the source's object path, the clip, the volume and pitch it
// played at and the scaled game time. Tests and the scenario runner assert on
// it. It keeps the most recent kMaxEvents entries.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/audio/voice_table.h"
#include "platform/core/subsystem.h"

namespace engine {

enum class AudioEventKind { Play, OneShot, Stop, Pause, Unpause, Mute, Unmute };
const char* audio_event_kind_name(AudioEventKind kind);

struct AudioEvent {
  std::string source;  // object path of the source ("Player/Gun")
  std::string clip;    // clip name; empty when the source has none
  AudioEventKind kind = AudioEventKind::Play;
  float volume = 1;  // for a one-shot: the source's volume times its scale
  float pitch = 1;
  double time = 0;  // scaled game time
};

class Audio : public Subsystem {
 public:
  static constexpr std::size_t kMaxEvents = 10000;

  explicit Audio(Engine& engine);
  ~Audio() override;

  ClipLibrary& clips() { return clips_; }
  VoiceTable& voices() { return voices_; }

  // Switches to the sound device. On failure logs why, keeps the silent back
  // end and returns false. Playing voices carry on either way.
  bool open_device(const AudioDeviceOptions& options = {});
  // Back to silence (closes the device).
  void use_silent();
  AudioBackend& backend() { return *backend_; }
  // The device back end while it is open, else null.
  SdlAudioBackend* device() { return device_; }

  const std::deque<AudioEvent>& events() const { return events_; }
  void clear_events() { events_.clear(); }
  void record(AudioEvent event);

  // Moves the voices on by the frame's real length (silent back end).
  void input(Engine& engine) override;

 private:
  ClipLibrary clips_;
  // Declared before the back end: the device thread uses it until closed.
  VoiceTable voices_;
  std::unique_ptr<AudioBackend> backend_;
  SdlAudioBackend* device_ = nullptr;
  std::deque<AudioEvent> events_;
};

}  // namespace engine
