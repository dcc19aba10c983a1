#pragma once
// Keyframed animation clips: for each part of a figure, an object path
// (relative to the animator's object) and curves of its local rotation and
// local position over time. Animators play them (animator_controller.h);
// anything with children can be animated this way, a soldier, a robot or a
// folding plane.
//
// Clip form, inline in a controller's "clips" or a file of its own
// (assets/anim/<name>.json):
//   { "length": 1.0, "loop": true,
//     "tracks": [
//       {"path": "Model/LegL",
//        "rotation": [[0, 25, 0, 0], [0.5, -25, 0, 0]],
//        "position": [[0, -0.12, 0.85, 0]]} ] }
// "length" is in seconds (> 0); a key is [time, x, y, z], its time in
// 0..length and later than the key before it. Rotation keys are Euler angles
// in degrees (pitch, yaw, roll), as in the scene's transforms; position keys
// are metres in the part's parent's space. Between keys the pose moves
// linearly (rotations along the shorter arc); before the first key it holds
// the first, after the last the last, except that a looping clip runs from
// its last key back to its first across the cycle's end. A track may leave
// out either curve: that part of its pose is not animated.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/subsystem.h"
#include "platform/data/data_file.h"
#include "platform/math/rotation.h"

namespace engine {

struct ClipTrack {
  std::string path;
  std::vector<float> rotation_times;  // seconds, increasing
  std::vector<Quat> rotations;
  std::vector<float> position_times;
  std::vector<Vec3> positions;
};

struct AnimationClip {
  float length = 1;  // seconds
  bool loop = true;
  std::vector<ClipTrack> tracks;

  // The track's pose at `time` seconds (wrapped into the cycle when the clip
  // loops, else clamped). False for a curve without keys.
  bool sample_rotation(const ClipTrack& track, float time, Quat& out) const;
  bool sample_position(const ClipTrack& track, float time, Vec3& out) const;
};

// Reads and checks a clip; throws LoadError naming the faulty entry (e.g.
// "tracks[1] \"Model/LegL\".rotation[2]: time 0.4 is not after 0.5").
AnimationClip read_animation_clip(JsonView j);
Json write_animation_clip(const AnimationClip& clip);

inline constexpr DataLimits kClipFileLimits{"animation clip", 4u << 20, 16};

// The clip files of assets/anim/, each read and checked once per engine.
class AnimationClipLibrary : public Subsystem {
 public:
  explicit AnimationClipLibrary(Engine& engine);
  // Throws LoadError("<file>: ...") for a missing or faulty file.
  std::shared_ptr<const AnimationClip> get(const std::string& name);

 private:
  std::filesystem::path folder_;
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

}  // namespace engine
