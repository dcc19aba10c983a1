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
// it. It keeps the most recent kMaxEvents entries (AudioEvents).

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/audio/voice_table.h"
#include "platform/core/subsystem.h"

namespace engine {

class GameObject;

enum class AudioEventKind { Play, OneShot, Stop, Pause, Unpause, Mute, Unmute };
const char* audio_event_kind_name(AudioEventKind kind);

// One entry of the record, as read back. The names live as long as the
// Audio service (or until clear_events()).
struct AudioEvent {
  const std::string& source;  // object path of the source ("Player/Gun")
  const std::string& clip;    // clip name; empty when the source has none
  AudioEventKind kind = AudioEventKind::Play;
  float volume = 1;  // for a one-shot: the source's volume times its scale
  float pitch = 1;
  double time = 0;  // scaled game time
};

// The record, oldest entry first: a ring of kMaxEvents entries whose names
// are kept once each, so that a game playing sounds for hours allocates
// nothing for it once every name has been heard.
class AudioEvents {
 public:
  static constexpr std::size_t kMaxEvents = 10000;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // `i` counts from the oldest entry kept; below size().
  AudioEvent operator[](std::size_t i) const;
  AudioEvent front() const { return (*this)[0]; }
  AudioEvent back() const { return (*this)[count_ - 1]; }

  class iterator {
   public:
    using value_type = AudioEvent;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    AudioEvent operator*() const { return (*events_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++i_;
      return old;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    friend class AudioEvents;
    iterator(const AudioEvents* events, std::size_t i) : events_(events), i_(i) {}
    const AudioEvents* events_ = nullptr;
    std::size_t i_ = 0;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }

  void push(AudioEventKind kind, std::string_view source, std::string_view clip, float volume,
            float pitch, double time);
  void clear();

 private:
  struct Entry {
    const std::string* source;
    const std::string* clip;
    AudioEventKind kind;
    float volume, pitch;
    double time;
  };
  const std::string* intern(std::string_view name);

  std::vector<Entry> ring_;  // kMaxEvents slots once the first entry is in
  std::size_t first_ = 0, count_ = 0;
  std::deque<std::string> names_;  // stable: entries point into it
  std::unordered_map<std::string_view, const std::string*> by_name_;
};

class Audio : public Subsystem {
 public:
  static constexpr std::size_t kMaxEvents = AudioEvents::kMaxEvents;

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

  const AudioEvents& events() const { return events_; }
  void clear_events() { events_.clear(); }
  // Adds an entry for the source on `object` (its path is the entry's source).
  void record(const GameObject& object, AudioEventKind kind, std::string_view clip, float volume,
              float pitch, double time);

  // Moves the voices on by the frame's real length (silent back end).
  void input(Engine& engine) override;

 private:
  ClipLibrary clips_;
  // Declared before the back end: the device thread uses it until closed.
  VoiceTable voices_;
  std::unique_ptr<AudioBackend> backend_;
  SdlAudioBackend* device_ = nullptr;
  AudioEvents events_;
  std::string path_scratch_;  // the recording source's path, built in place
};

}  // namespace engine
