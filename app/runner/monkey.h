#pragma once
// The monkey: plays one level headless with random but legal inputs, many
// times faster than real time, restarting the level whenever it ends, and
// watches the game's invariants after every frame. Legal inputs are what a
// player could do: taps on buttons that are on screen, interactable and not
// covered, pushes of the on-screen sticks, drags on the aim surfaces, keys
// and mouse motion of the desktop's input map, the window losing the focus,
// and the host answering rewarded videos one way or another. The level's
// dialogs, the pause panel, the vehicles' exits and the end panels are all
// buttons, so they are answered too.
//
// Invariants (the first breach stops the run):
//  - no position, rotation or body velocity anywhere is NaN or infinite;
//  - no body falls more than kFallMargin below the lowest ground;
//  - the player always has a way to act: some control is on screen and
//    takes a touch, or the screen is fading, within kStuckSeconds;
//  - the countdown never runs backwards (it only goes down, or is set anew
//    to a longer time);
//  - "Cash" is never negative;
//  - the progress file on disk always opens, and is the main copy;
//  - live objects stay flat across restarts (within kObjectSlack of the
//    first restart's count).
//
// Everything is recorded (platform/input/input_recorder.h): at a breach the
// recording, which `mission_game run-script` replays, is written beside the
// seed and the frame. The monkey's choices come from a generator of its own
// seeded with the given seed, never from the clock, so a seed repeats.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

struct MonkeyOptions {
  std::filesystem::path assets_dir;
  int level = 1;           // 1 to 10
  double minutes = 1;      // of game time
  std::uint64_t seed = 1;  // the monkey's choices and the game's random numbers
  float dt = 0.02f;        // each frame's length
  // Where a breach's recording goes (made if missing).
  std::filesystem::path out_dir = ".";
};

struct MonkeyReport {
  std::uint64_t frames = 0;
  double game_seconds = 0;
  int episodes = 0;                    // plays of the level (the first and every restart)
  int wins = 0, losses = 0, left = 0;  // how the episodes ended
  std::size_t objects_first = 0, objects_last = 0;  // live objects after the first and last restart
  long rss_start_kb = 0, rss_end_kb = 0;
  long recording_end_kb = 0;  // of rss_end_kb, the recording kept for a replay
  std::string breach;         // empty when every invariant held
  std::uint64_t breach_frame = 0;
  std::filesystem::path recording;  // the breach's replay
};

class Monkey {
 public:
  static constexpr float kFallMargin = 50;     // metres below the lowest ground
  static constexpr double kStuckSeconds = 15;  // the intro is 10 s without controls
  static constexpr std::size_t kObjectSlack = 64;

  // Plays until the game time is up or an invariant breaks; `log` gets one
  // line per episode.
  static MonkeyReport run(const MonkeyOptions& options, std::ostream& log);
};

}  // namespace app
